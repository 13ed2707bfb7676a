// SPDX-License-Identifier: GPL-3.0-or-later
// The upload receiver: the uploads and deletes of the browser, each asked
// of the person at the deck before anything is written or deleted.

#include "transfer/TTFileTransfer.h"

#include "audio/TTAudioFile.h"
#include "library/TTFilePicker.h"
#include "platform/screen/MainThread.h"
#include "transfer/ClientConnection.h"
#include "transfer/IncomingFile.h"
#include "transfer/MultipartHead.h"
#include "transfer/UploadPage.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

void TTFileTransfer::onMainThread(std::function<void(TTFileTransfer&)> operation)
{
    platform::performOnMainThread([self = shared_from_this(), operation = std::move(operation)] { operation(*self); });
}

// Questions

bool TTFileTransfer::ask(ShowAlert show, const std::string& text, const std::function<void()>& whileShown)
{
    m_httpAlertHasSelected.store(false, std::memory_order_relaxed);
    m_httpAlertIsOK.store(0, std::memory_order_relaxed);
    onMainThread([show, text](TTFileTransfer& transfer) { (transfer.*show)(text); });
    if (whileShown)
        whileShown();
    // A stop that came before the flags were cleared still ends the question.
    while (!m_httpAlertHasSelected.load(std::memory_order_acquire) && !m_shouldStop.load(std::memory_order_relaxed))
        waitForAnswer();
    bool yes = m_httpAlertHasSelected.load(std::memory_order_acquire) && m_httpAlertIsOK.load(std::memory_order_relaxed) != 0;
    onMainThread([](TTFileTransfer& transfer) {
        if (transfer.m_httpAlertView && !transfer.m_httpAlertView->isVisible())
            transfer.m_httpAlertView.reset();
    });
    return yes && !m_shouldStop.load(std::memory_order_relaxed);
}

void TTFileTransfer::waitForAnswer()
{
    pollfd wakeUp { m_wakeUp, POLLIN, 0 };
    ::poll(&wakeUp, 1, static_cast<int>(answerPollInterval.count()));
}

void TTFileTransfer::showHttpAlert(std::shared_ptr<platform::Alert> alert)
{
    m_alertHold = shared_from_this();
    m_httpAlertView = std::move(alert);
    m_httpAlertView->show();
}

void TTFileTransfer::createFileUploadAlert(const std::string& fileName)
{
    showHttpAlert(std::make_shared<platform::Alert>("Upload file?", "Do you want to upload\n'" + fileName + "'?", this,
                                                    "No", std::vector<std::string> { "Yes" }));
}

void TTFileTransfer::createFileDeleteAlert(const std::string& recordName)
{
    showHttpAlert(std::make_shared<platform::Alert>("Delete file?", "Do you want to delete\n'" + recordName + "'?",
                                                    this, "No", std::vector<std::string> { "Yes" }));
}

void TTFileTransfer::createFileIncorrectAlert(const std::string& errorText)
{
    showHttpAlert(std::make_shared<platform::Alert>("File error", "Solmira can't read this file: " + errorText, this, "Ok"));
}

void TTFileTransfer::alertViewClickedButtonAtIndex(platform::Alert&, int buttonIndex)
{
    m_httpAlertIsOK.store(static_cast<uint8_t>(buttonIndex), std::memory_order_relaxed);
    m_httpAlertHasSelected.store(true, std::memory_order_release);
    if (m_alertHold)
        platform::releaseLater(std::move(m_alertHold));
}

// Upload

void TTFileTransfer::handlePost(ClientConnection& connection)
{
    onMainThread([](TTFileTransfer& transfer) { transfer.startHandlePostActivity(); });
    MultipartHead head;
    while (head.state() == MultipartHead::State::requestHeaders || head.state() == MultipartHead::State::partHeaders) {
        if (m_shouldStop.load(std::memory_order_relaxed))
            break;
        head.take(connection.readLine(lineBufferSize));
    }

    bool finished = false;
    std::optional<std::string> stored;
    std::unique_ptr<IncomingFile> file;
    if (head.state() == MultipartHead::State::fileData && !m_shouldStop.load(std::memory_order_relaxed)) {
        if (!ask(&TTFileTransfer::createFileUploadAlert, head.fileName())) {
            finished = true;
        } else if ((stored = storedFileName(head.fileName())) && !TTFilePicker::musicDirectory().empty()) {
            file = std::make_unique<IncomingFile>(TTFilePicker::musicDirectory());
            if (!file->isOpen())
                file.reset();
        }
    }

    bool received = file && receiveFileData(connection, *file, head.fileDataLength());
    if (file && !received)
        file.reset();
    if (finished || received)
        onMainThread([](TTFileTransfer& transfer) { transfer.setProgress(1); });
    onMainThread([](TTFileTransfer& transfer) { transfer.stopHandlePostActivity(); });
    if (received)
        keepIfPlayable(std::move(file), *stored);
    writeFileList(connection);
}

bool TTFileTransfer::receiveFileData(ClientConnection& connection, IncomingFile& file, int64_t length)
{
    int64_t written = 0;
    char block[dataBlockBytes];
    while (written < length && !m_shouldStop.load(std::memory_order_relaxed)) {
        std::size_t wanted = static_cast<std::size_t>(std::min<int64_t>(dataBlockBytes, length - written));
        ssize_t got = connection.read(block, wanted);
        if (got <= 0 || !file.write(block, static_cast<std::size_t>(got)))
            return false;
        written += got;
        float progress = static_cast<float>(static_cast<double>(written) / static_cast<double>(length));
        onMainThread([progress](TTFileTransfer& transfer) { transfer.setProgress(progress); });
    }
    return file.close() && written >= std::max<int64_t>(length, 0) && !m_shouldStop.load(std::memory_order_relaxed);
}

void TTFileTransfer::keepIfPlayable(std::unique_ptr<IncomingFile> file, const std::string& name)
{
    const char* refusal = nullptr;
    {
        TTAudioFile reader(file->path());
        if (!reader.isLoaded())
            refusal = reader.errString() ? reader.errString() : "";
    }
    if (!refusal) {
        file->keepAs(TTFilePicker::musicDirectory() + "/" + name);
        return;
    }
    // The refused file goes while the alert is up.
    ask(&TTFileTransfer::createFileIncorrectAlert, refusal, [&file] { file.reset(); });
}


// Delete

void TTFileTransfer::deleteFile(ClientConnection& connection, const std::string& text)
{
    std::string decoded = upload_page::percentDecode(text);
    std::size_t slash = decoded.rfind('/');
    std::string name = slash == std::string::npos ? decoded : decoded.substr(slash + 1);
    bool yes = ask(&TTFileTransfer::createFileDeleteAlert, name);
    std::string music = TTFilePicker::musicDirectory();
    // Only a name inside the music directory is ever removed: "" and ".."
    // would name the directory itself or its parent.
    if (yes && !music.empty() && !name.empty() && name != "." && name != "..")
        ::unlink((music + "/" + name).c_str());
    writeFileList(connection);
}
