#pragma once

#include <QWidget>

#include <functional>

// The input-assist lookup window of a panel is built by the controls part of the
// program, which registers its maker here when the program starts; the engine
// only asks for one window per panel. `host` is the host window that owns it.
using InputAssistMaker = std::function<QWidget *(QWidget *host)>;

void SetInputAssistMaker(InputAssistMaker maker);
InputAssistMaker InputAssistMakerOf();
