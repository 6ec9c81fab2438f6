#pragma once

#include <QString>

#include <functional>

class QWidget;

// The configured messages of a control (its MessageQueue, an XML list of ITEM
// elements) are carried out by the panel engine. Controls hand their list over
// through this one door; the client program connects it to the engine's runner
// when it registers the controls, and tests connect a recorder.
using MessageQueueRunner = std::function<void(const QString &messageQueue, QWidget *sender)>;

// Installs the runner; returns the one installed before (empty: lists are not run).
MessageQueueRunner SetMessageQueueRunner(MessageQueueRunner runner);

// Runs the list with `sender` as the control it comes from. An empty list runs nothing.
void RunMessageQueue(const QString &messageQueue, QWidget *sender);
