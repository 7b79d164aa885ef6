#pragma once

#include <QString>

// Whose rows of the settings table an operator's reads and writes use: the logged-in operator's
// name (the session answers), empty when nobody is logged in.
class IVariablesOwner {
public:
    virtual ~IVariablesOwner() = default;
    virtual QString VariablesLogin() const = 0;
};
