#pragma once

// A view with work to do at its first update: the main view runs the login and the
// set-up that follows it there. The frame calls it once, on the first view.
class InitialUpdateTarget {
public:
    virtual ~InitialUpdateTarget() = default;
    virtual void OnInitialUpdate() = 0;
};
