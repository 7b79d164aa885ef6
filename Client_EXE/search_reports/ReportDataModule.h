#pragma once
// The report data module: object card report and event reports.
// Created by the program block ahead of use; its own work fills it in.

#include <QObject>

class TReportDataModule : public QObject {
public:
    using QObject::QObject;
};

inline TReportDataModule* ReportDataModule = nullptr;
