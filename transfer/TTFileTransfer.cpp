// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer screen: the panel with its parts, the Wi-Fi address, the
// server's start and stop, and the upload's display.

#include "transfer/TTFileTransfer.h"

#include "platform/network/PortHolder.h"
#include "platform/screen/ActivityIndicator.h"
#include "platform/screen/Button.h"
#include "platform/screen/Label.h"
#include "platform/screen/ProgressBar.h"
#include "platform/screen/View.h"
#include "transfer/TTFileTransferDelegate.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <numbers>

namespace {

constexpr float quarterTurn = static_cast<float>(std::numbers::pi / 2);

constexpr const char* runningText =
    "Please open a web browser and go to the following address to upload your records to Solmira's repository:\n\nhttp://";
constexpr const char* noWifiMessage =
    "Solmira couldn't find a WiFi connection. Please check if the device is connected through Wifi.";
constexpr const char* noServerMessage =
    "Solmira couldn't start its file transfer server. Please try again in a minute.";

constexpr const char* noServerStart = "Solmira couldn't start its file transfer server: ";

// Why the server could not start, where waiting will not mend it: the
// address is not this machine's, or another program holds the port (a
// second Solmira, most often), named where the system tells.
std::string noServerText(int error, const std::string& address)
{
    const std::string where = "port " + std::to_string(TTFileTransfer::port) + " of " + address;
    if (error == EADDRNOTAVAIL)
        return noServerStart + address + " is not an address of this machine.";
    if (error != EADDRINUSE)
        return noServerMessage;
    if (std::optional<platform::PortHolder> holder = platform::tcpPortHolder(address, TTFileTransfer::port))
        return noServerStart + where + " is held by " + holder->name + " (process " + std::to_string(holder->processId) + ").";
    return noServerStart + where + " is held by another program.";
}

// Process-wide settings, read and written on the main thread.
std::string& chosenAddress()
{
    static std::string address;
    return address;
}

ConnectionLimits& connectionLimits()
{
    static ConnectionLimits limits;
    return limits;
}

}

void TTFileTransfer::setTransferAddress(std::string address)
{
    chosenAddress() = std::move(address);
}

void TTFileTransfer::setConnectionLimits(const ConnectionLimits& limits)
{
    connectionLimits() = limits;
}

std::shared_ptr<TTFileTransfer> TTFileTransfer::create(platform::Rect frame, TTFileTransferDelegate* delegate)
{
    auto transfer = std::make_shared<TTFileTransfer>(Token {}, frame, delegate);
    // The server thread holds the object, which needs its shared owner first.
    transfer->startServer();
    return transfer;
}

TTFileTransfer::TTFileTransfer(Token, platform::Rect frame, TTFileTransferDelegate* delegate)
    : m_delegate(delegate)
    , m_limits(connectionLimits())
{
    buildScreen(frame);
}

void TTFileTransfer::buildScreen(platform::Rect frame)
{
    const float h = frame.height();
    m_view = std::make_shared<platform::View>(frame);
    m_view->setBackgroundColor({ 0.3f, 0.3f, 0.8f, 0.8f });
    m_view->setAlpha(0);

    m_activity = std::make_shared<platform::ActivityIndicator>();
    platform::Size spinner = m_activity->frame().size;
    m_activity->setFrame({ 90, h * 0.5f - spinner.height * 0.5f, spinner.width, spinner.height });

    m_cancelButton = std::make_shared<platform::Button>(platform::Rect(0, h * 0.5f - 20, 100, 40));
    m_cancelButton->setTitle("Stop");
    m_cancelButton->setTitleShadowColor(platform::Color::black());
    m_cancelButton->setTransform(platform::AffineTransform::rotation(quarterTurn));
    // The button holds no reference: the object outlives its panel's parts.
    m_cancelButton->setAction([this] { stopTransferring(); });

    // Taller than the phone's 150 points, about the same centre: in the
    // desktop's fonts the sentence wraps to one line more, and the address
    // on the last line, the one thing the person needs, was cut off.
    m_infoText = std::make_shared<platform::Label>(platform::Rect(70, 133, 300, 184));
    m_infoText->setTransform(platform::AffineTransform::rotation(quarterTurn));
    m_infoText->setBackgroundColor(platform::Color::clear());
    m_infoText->setTextColor(platform::Color::white());
    m_infoText->setShadowColor(platform::Color::black());
    m_infoText->setFont(platform::Font::systemFont(20));
    m_infoText->setTextAlignment(platform::TextAlignment::Center);
    m_infoText->setLineBreakMode(platform::LineBreakMode::WordWrap);
    m_infoText->setNumberOfLines(10);

    m_progressView = std::make_shared<platform::ProgressBar>(platform::Rect(-10, 220, 250, 10));
    m_progressView->setTransform(platform::AffineTransform::rotation(quarterTurn));
    m_progressView->setAlpha(0);

    m_view->addSubview(m_progressView);
    m_view->addSubview(m_infoText);
    m_view->addSubview(m_cancelButton);
    m_view->addSubview(m_activity);
    m_activity->startAnimating();

    m_view->animateAlpha(0.9f, fadeSeconds);
}

void TTFileTransfer::startServer()
{
    m_sourceIP = chosenAddress().empty() ? getWifiIP() : std::optional<std::string>(chosenAddress());
    if (!m_sourceIP) {
        showNetworkError(noWifiMessage);
        return;
    }
    if (!connectLocal()) {
        showNetworkError(noServerText(errno, *m_sourceIP));
        return;
    }
    m_infoText->setText(runningText + *m_sourceIP + ":" + std::to_string(port) + "/");
}

void TTFileTransfer::showNetworkError(const std::string& message)
{
    m_alert = std::make_shared<platform::Alert>("Network error", message, m_delegate, "OK");
    m_alert->show();
    m_shouldStop.store(true, std::memory_order_relaxed);
}

std::optional<std::string> TTFileTransfer::getWifiIP()
{
    std::optional<std::vector<platform::InterfaceAddress>> addresses = platform::interfaceAddresses();
    if (!addresses)
        return std::nullopt;
    for (const platform::InterfaceAddress& entry : *addresses) {
        sa_family_t family = entry.address.ss_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        std::string text = platform::numericHost(entry.address);
        if (text.empty())
            continue;
        uint32_t flags = interfaceLinkInfo(entry);
        bool skipped = text == "127.0.0.1" || text.compare(0, 7, "fe80::1") == 0
            || (flags & platform::reachabilityIsCellular) != 0 || (flags & platform::reachabilityReachable) == 0;
        if (!skipped)
            return text;
    }
    return std::nullopt;
}

uint32_t TTFileTransfer::interfaceLinkInfo(const platform::InterfaceAddress& address)
{
    return platform::reachabilityFlags(address.facts);
}

void TTFileTransfer::stopTransferring()
{
    m_shouldStop.store(true, std::memory_order_relaxed);
    // Wakes every wait of the server threads, which close their connections
    // themselves; shutting the listener down ends its accept and lets a new
    // screen bind the port at once. The listener is closed with the object,
    // once the thread has let go of it.
    if (m_wakeUp >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(m_wakeUp, &one, sizeof one);
    }
    if (int listener = m_serverSock.load(std::memory_order_relaxed); listener > 0)
        ::shutdown(listener, SHUT_RDWR);
    m_httpAlertIsOK.store(0, std::memory_order_relaxed);
    m_httpAlertHasSelected.store(true, std::memory_order_release);
    m_view->animateAlpha(0, fadeSeconds);
    if (m_delegate)
        m_delegate->stopFileTransfer();
}

TTFileTransfer::~TTFileTransfer()
{
    m_shouldStop.store(true, std::memory_order_relaxed);
    // The threads' holds are gone, so they have finished all but their return.
    for (std::thread& thread : m_threads)
        thread.join();
    m_cancelButton->setAction(nullptr);
    for (const auto& part : { std::shared_ptr<platform::View>(m_activity), std::shared_ptr<platform::View>(m_cancelButton),
                              std::shared_ptr<platform::View>(m_infoText), std::shared_ptr<platform::View>(m_progressView) })
        part->removeFromSuperview();
    m_httpAlertIsOK.store(0, std::memory_order_relaxed);
    m_httpAlertHasSelected.store(true, std::memory_order_release);
    if (int listener = m_serverSock.exchange(0); listener > 0)
        ::close(listener);
    if (m_wakeUp >= 0)
        ::close(m_wakeUp);
    m_view->removeFromSuperview();
}

// The upload's display

void TTFileTransfer::startHandlePostActivity()
{
    m_activity->setAlpha(0);
    m_progressView->setAlpha(1);
    m_progressView->setProgress(0);
}

void TTFileTransfer::stopHandlePostActivity()
{
    m_activity->setAlpha(1);
    m_progressView->setAlpha(0);
}

void TTFileTransfer::setProgress(float progress)
{
    m_progressView->setProgress(progress);
}
