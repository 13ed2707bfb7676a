// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/network/NetworkInterfaces.h"
#include "transfer/ClientConnection.h"
#include "platform/screen/Alert.h"
#include "platform/screen/Geometry.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class IncomingFile;
class MultipartHead;
class TTFileTransferDelegate;

namespace platform {
class ActivityIndicator;
class Button;
class Label;
class ProgressBar;
class View;
}

// Records from a browser on the same network. While the transfer screen is
// open, a small HTTP/1.0 server on port 8080 of the Wi-Fi address serves the
// upload page (the records with delete links, and a form to upload one),
// and asks the person at the deck before it stores an upload or deletes a
// record. Up to eight connections are served at once, each on a thread of
// the server's own, so that a slow or silent browser keeps nobody else
// out; the person at the deck is asked one question at a time, in the
// order the questions came.
//
// The class spreads over three files by concern: the screen and the Wi-Fi
// address (TTFileTransfer.cpp), the server with its routing and page
// (TTFileTransfer+Server.cpp), and the upload receiver with its questions
// (TTFileTransfer+Upload.cpp).
//
// Threads: everything public runs on the main thread. The server threads
// reach the screen only by queueing operations on the main thread, never
// waiting for them; they share with the main thread only the atomic flags
// below and the wake-up descriptor. Each holds the object while it runs and
// hands its hold back to the main thread when it ends, so the object always
// goes on the main thread.
class TTFileTransfer final : public platform::AlertDelegate, public std::enable_shared_from_this<TTFileTransfer> {
public:
    static constexpr uint16_t port = 8080;
    static constexpr int backlog = 5;
    static constexpr int maximumConnections = 8;
    static constexpr std::size_t lineBufferSize = 5000;
    static constexpr std::size_t dataBlockBytes = 2048;
    static constexpr std::size_t imageBlockBytes = 1024;
    static constexpr std::chrono::milliseconds answerPollInterval { 500 };
    static constexpr double fadeSeconds = 0.5;

    // Builds the screen over `frame`, fading in, and starts the server on the
    // Wi-Fi address (or the address set below); without an address or a
    // server it shows the "Network error" alert, whose delegate is the owner.
    // The owner is not retained; it adds view() to its own view.
    static std::shared_ptr<TTFileTransfer> create(platform::Rect frame, TTFileTransferDelegate* delegate);
    ~TTFileTransfer() override;
    TTFileTransfer(const TTFileTransfer&) = delete;
    TTFileTransfer& operator=(const TTFileTransfer&) = delete;

    // Serves on this numeric address instead of the Wi-Fi address found: a
    // person on a wired network or with several interfaces picks one, and a
    // loopback address lets a browser on the same machine upload. Empty
    // finds the address again.
    static void setTransferAddress(std::string address);
    // How long a browser may take over each stage of a request before its
    // connection is ended (tests shorten them); for the screens opened later.
    static void setConnectionLimits(const ConnectionLimits& limits);

    // Ends the server (waking its thread in accept, in a read or in a
    // question, which ends as No) and fades the panel out; then tells the
    // owner with stopFileTransfer. Sent by the Stop button and by the owner;
    // harmless twice.
    void stopTransferring();

    // The Wi-Fi address in numeric text: the first address of the interface
    // list that is reachable, not cellular, not "127.0.0.1" and not fe80::1...
    static std::optional<std::string> getWifiIP();
    // The reachability flags of one interface address.
    static uint32_t interfaceLinkInfo(const platform::InterfaceAddress& address);

    // The screen's parts.
    const std::shared_ptr<platform::View>& view() const { return m_view; }
    const std::shared_ptr<platform::ActivityIndicator>& activity() const { return m_activity; }
    const std::shared_ptr<platform::ProgressBar>& progressView() const { return m_progressView; }
    const std::shared_ptr<platform::Button>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<platform::Label>& infoText() const { return m_infoText; }
    const std::optional<std::string>& sourceIP() const { return m_sourceIP; }
    // The network-error alert, and the question or error now shown for a
    // browser's request.
    const std::shared_ptr<platform::Alert>& alert() const { return m_alert; }
    const std::shared_ptr<platform::Alert>& httpAlertView() const { return m_httpAlertView; }
    // A server thread runs (for the screen's tests).
    bool isServing() const { return m_threadsServing.load(std::memory_order_acquire) > 0; }

    // The browser's questions and their answer (main thread). Each alert
    // holds the object until it is answered.
    void createFileUploadAlert(const std::string& fileName);
    void createFileDeleteAlert(const std::string& recordName);
    void createFileIncorrectAlert(const std::string& errorText);
    void createUploadFailureAlert(const std::string& reason);
    void alertViewClickedButtonAtIndex(platform::Alert& alert, int buttonIndex) override;

    // The upload's display (main thread).
    void startHandlePostActivity();
    void stopHandlePostActivity();
    void setProgress(float progress);

private:
    struct Token { };

public:
    TTFileTransfer(Token, platform::Rect frame, TTFileTransferDelegate* delegate);

private:
    using ShowAlert = void (TTFileTransfer::*)(const std::string&);

    // Screen.
    void buildScreen(platform::Rect frame);
    void startServer();
    void showNetworkError(const std::string& message);
    void showHttpAlert(std::shared_ptr<platform::Alert> alert);

    // Server (TTFileTransfer+Server.cpp). connectLocal runs on the main
    // thread, and when it fails errno says why; the rest on the server
    // threads.
    bool connectLocal();
    void listenForConnections();
    void serve(ClientConnection& connection);
    void writeFileList(ClientConnection& connection);
    void transferFile(ClientConnection& connection, const std::string& fileName, const std::string& mimeType);

    // Upload receiver (TTFileTransfer+Upload.cpp), server threads.
    // handlePost answers how many bytes of the declared body are still to
    // come, for the connection to read away after the answer.
    int64_t handlePost(ClientConnection& connection);
    // Receives the upload the person said Yes to into a temporary file: the
    // file when all of it came, else nothing, and `failure` says why unless
    // the server was stopped.
    std::unique_ptr<IncomingFile> receiveUpload(ClientConnection& connection, const MultipartHead& head,
                                                int64_t& bodyLeft, std::optional<std::string>& failure);
    enum class Received { whole, stopped, failed };
    // Copies the file's data from the connection into `file`, up to the
    // part's delimiter and within the `bodyLeft` bytes of the body still to
    // come; on failure `failure` says why.
    Received receiveFileData(ClientConnection& connection, IncomingFile& file, const MultipartHead& head,
                             int64_t& bodyLeft, std::string& failure);
    // Gives the received file the record's `name` if the record reader can
    // play it; otherwise says why and removes it.
    void keepIfPlayable(std::unique_ptr<IncomingFile> file, const std::string& name);
    // Tells the person at the deck why an upload they said Yes to was not
    // stored (once its temporary file is gone).
    void reportUploadFailure(const std::string& reason);
    void beginUploadDisplay();
    void endUploadDisplay();
    void deleteFile(ClientConnection& connection, const std::string& text);
    // Asks the person at the deck, once the questions that came before are
    // answered, and waits for the answer (running `whileShown` meanwhile);
    // true for Yes.
    bool ask(ShowAlert show, const std::string& text, const std::function<void()>& whileShown = {});
    // Sleeps for `interval`, or less when stopped.
    void waitUnlessStopped(std::chrono::milliseconds interval);
    // Queues a screen operation on the main thread without waiting; it holds
    // the object until it has run.
    void onMainThread(std::function<void(TTFileTransfer&)> operation);

    std::shared_ptr<platform::View> m_view;
    std::shared_ptr<platform::ActivityIndicator> m_activity;
    std::shared_ptr<platform::ProgressBar> m_progressView;
    std::shared_ptr<platform::Button> m_cancelButton;
    TTFileTransferDelegate* m_delegate { nullptr };
    std::optional<std::string> m_sourceIP;
    std::shared_ptr<platform::Label> m_infoText;
    std::shared_ptr<platform::Alert> m_alert;
    std::shared_ptr<platform::Alert> m_httpAlertView;
    // The hold of the alert now shown on this object, until it is answered.
    std::shared_ptr<TTFileTransfer> m_alertHold;
    // Release and acquire: the answer is written before it is marked given.
    std::atomic<bool> m_httpAlertHasSelected { false };
    std::atomic<uint8_t> m_httpAlertIsOK { 0 };
    std::atomic<bool> m_shouldStop { false };
    // The listening socket (0 when none): made and closed on the main thread,
    // shut down by the stop to wake an accept and free the port.
    std::atomic<int> m_serverSock { 0 };
    // The latest connection (0 before the first); each is opened and closed
    // by the server thread that serves it.
    std::atomic<int> m_clientSock { 0 };
    // Signalled once by the stop; every wait of the server threads watches it.
    int m_wakeUp { -1 };
    ConnectionLimits m_limits;
    // Questions take numbered turns: the next number to give out, and the
    // number whose question may be asked now.
    std::atomic<uint32_t> m_nextQuestion { 0 };
    std::atomic<uint32_t> m_questionTurn { 0 };
    std::atomic<bool> m_connected { false };
    std::atomic<int> m_uploadsUnderWay { 0 };
    std::atomic<int> m_threadsServing { 0 };
    std::vector<std::thread> m_threads;
};
