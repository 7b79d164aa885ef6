#pragma once
// An address entry that marks whether its text is an IPv4 address: a picture at its end shows
// a valid (green) or invalid (red) text. It only marks: any text is accepted and kept as typed.

#include <QLineEdit>

class QAction;

class IPTextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit IPTextBox(QWidget* parent = nullptr);

    QString IPAddress() const { return text(); }
    void SetIPAddress(const QString& address);

    bool ShowValidationImages() const { return FShowValidationImages; }
    void SetShowValidationImages(bool on);

    // Whether the present text is a valid address.
    bool IsValid() const { return FValid; }
    static bool IsValidAddress(const QString& text);

private:
    void Validate();

    QAction* FImage;
    bool FShowValidationImages = true;
    bool FValid = false;
};
