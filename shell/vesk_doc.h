#pragma once

#include <QObject>

// The program's one document: no data of its own, only the modified flag.
class CVeskDoc : public QObject {
public:
    using QObject::QObject;

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

private:
    bool modified_ = false;
};
