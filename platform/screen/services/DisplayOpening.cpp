// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/services/DisplayOpening.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// Takes over Qt's messages while a DisplayOpening lives. Its constructor installs holdOrExit,
// which stores ordinary messages and ends the process on the fatal one about the platform plugin;
// its destructor reinstates the earlier handler and replays the stored ones in order. A Qt handler
// is a plain function, so the list and the earlier handler are shared at file level, and guards
// must not overlap.
struct HeldMessage {
    QtMsgType type;
    // Qt's categories are string literals, which outlive the message.
    const char* category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage>* heldMessages = nullptr;

QString environment(const char* name)
{
    return qEnvironmentVariable(name);
}

// Which display the program tried, in the words of the variables a person
// sets to choose one.
QString whatWasTried()
{
    QStringList tried;
    if (const QString platform = environment("QT_QPA_PLATFORM"); !platform.isEmpty())
        tried << QStringLiteral("the Qt platform '%1'").arg(platform);
    if (const QString wayland = environment("WAYLAND_DISPLAY"); !wayland.isEmpty())
        tried << QStringLiteral("Wayland display '%1'").arg(wayland);
    if (const QString x11 = environment("DISPLAY"); !x11.isEmpty())
        tried << QStringLiteral("X display '%1'").arg(x11);
    if (tried.isEmpty())
        return QStringLiteral("no display (DISPLAY and WAYLAND_DISPLAY are not set)");
    // With WAYLAND_DISPLAY=wayland-0 and DISPLAY=:0 this reads: cannot reach Wayland display
    // 'wayland-0' or X display ':0'.
    return QStringLiteral("cannot reach ") + tried.join(QStringLiteral(" or "));
}

void holdOrExit(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && message.contains(QStringLiteral("platform plugin"))) {
        const QString line = QStringLiteral("solmira: cannot open a window: %1\n").arg(whatWasTried());
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        // Nothing of the program has started yet, so there is nothing to
        // take down; exiting here keeps Qt from aborting.
        std::_Exit(1);
    }
    // Qt aborts once the handler returns from a fatal message, so one that was held would never be
    // shown.
    if (type == QtFatalMsg || !heldMessages) {
        if (previousHandler)
            previousHandler(type, context, message);
        return;
    }
    heldMessages->push_back({ type, context.category, message });
}

}

DisplayOpening::DisplayOpening()
{
    // The list must exist before the handler is installed, or early messages would not be held.
    heldMessages = new std::vector<HeldMessage>;
    previousHandler = qInstallMessageHandler(holdOrExit);
}

DisplayOpening::~DisplayOpening()
{
    // The earlier handler goes back first, so that a message logged during the replay does not
    // join the list being walked.
    qInstallMessageHandler(previousHandler);
    std::vector<HeldMessage>* held = heldMessages;
    heldMessages = nullptr;
    for (const HeldMessage& message : *held) {
        // Only the category was kept, so replayed messages carry no file, line or function.
        QMessageLogContext context(nullptr, 0, nullptr, message.category);
        if (previousHandler)
            previousHandler(message.type, context, message.text);
        else
            qt_message_output(message.type, context, message.text);
    }
    delete held;
}

}
