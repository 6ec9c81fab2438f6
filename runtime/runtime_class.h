#pragma once

#include <QString>

// An object of a class that designs and the control table know by name: panel
// hosts and the controls of panels. The name is the object's own class, never
// that of a base, so GetControlTypeCode can tell kinds apart.
class RuntimeClass {
public:
    virtual ~RuntimeClass() = default;
    virtual QString GetRuntimeClassName() const = 0;
};
