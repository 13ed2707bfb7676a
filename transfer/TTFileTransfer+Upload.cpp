// SPDX-License-Identifier: GPL-3.0-or-later
// The upload receiver: the uploads and deletes of the browser, each asked
// of the person at the deck before anything is written or deleted.

#include "transfer/TTFileTransfer.h"

#include "audio/TTAudioFile.h"
#include "audio/UnreadableRecordMessage.h"
#include "library/TTFilePicker.h"
#include "platform/screen/services/MainThread.h"
#include "transfer/ClientConnection.h"
#include "transfer/IncomingFile.h"
#include "transfer/MultipartHead.h"
#include "transfer/PartDataScanner.h"
#include "transfer/ProgressPacer.h"
#include "transfer/UploadPage.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using namespace std::chrono_literals;

// How often a question that waits for its turn looks whether it has come.
constexpr std::chrono::milliseconds turnPollInterval = 20ms;

// Both reasons are shown after "Solmira couldn't store this file: ", so each is worded as a
// sentence of its own.
constexpr const char* cutOffReason = "The upload ended before the whole file had arrived.";
constexpr const char* twoDotsReason = "Names that begin with \"..\" are not stored.";

// The record list shows only names with a record extension, and a file
// system takes no longer one: anything else could never be played, nor
// deleted through the page. A control character would make the name asked
// about and the name stored two different ones.
bool canBeListed(const std::string& sentName)
{
    std::string_view name = lastPathComponent(sentName);
    // The whole sent name is searched for control characters, because the question shows it whole;
    // length and extension are judged on the last component only.
    return !hasControlCharacter(sentName) && name.size() <= MultipartHead::maximumFileNameLength
        && TTFilePicker::isRecordName(std::string(name));
}

}

void TTFileTransfer::onMainThread(std::function<void(TTFileTransfer&)> operation)
{
    // The queued lambda owns a share of the object, so this needs a shared owner to exist already
    // and cannot be called from the constructor or destructor.
    platform::performOnMainThread([self = shared_from_this(), operation = std::move(operation)] { operation(*self); });
}

// Questions

bool TTFileTransfer::ask(ShowAlert show, const std::string& text, const std::function<void()>& whileShown)
{
    // The number taken here is this question's place in the queue. If it is 2 while m_questionTurn
    // is 0, two earlier questions must each finish and add one before this one is shown. Only
    // equality is tested, so both counters may wrap round together.
    const uint32_t turn = m_nextQuestion.fetch_add(1, std::memory_order_relaxed);
    while (m_questionTurn.load(std::memory_order_acquire) != turn) {
        // A waiter that leaves here does not pass the turn on. Those behind it are not stuck,
        // since m_shouldStop is never cleared and they leave the same way.
        if (m_shouldStop.load(std::memory_order_relaxed))
            return false;
        waitUnlessStopped(turnPollInterval);
    }
    // The flags are shared by all questions, so only the holder of the turn may clear them, and
    // only before the alert is queued: cleared later, they could wipe out an answer already given.
    m_httpAlertHasSelected.store(false, std::memory_order_relaxed);
    m_httpAlertIsOK.store(0, std::memory_order_relaxed);
    // The text is captured by value, because a stop can end ask() before the main thread has run
    // this operation.
    onMainThread([show, text](TTFileTransfer& transfer) { (transfer.*show)(text); });
    if (whileShown)
        whileShown();
    // A stop that came before the flags were cleared still ends the question.
    while (!m_httpAlertHasSelected.load(std::memory_order_acquire) && !m_shouldStop.load(std::memory_order_relaxed))
        waitUnlessStopped(answerPollInterval);
    // A stop also marks the question as answered, with 0, so a set flag alone does not mean Yes.
    bool yes = m_httpAlertHasSelected.load(std::memory_order_acquire) && m_httpAlertIsOK.load(std::memory_order_relaxed) != 0;
    // Queued before the turn is passed on, so that this clean-up is in the queue ahead of the next
    // question's alert. An alert still on screen, as after a stop, is kept.
    onMainThread([](TTFileTransfer& transfer) {
        if (transfer.m_httpAlertView && !transfer.m_httpAlertView->isVisible())
            transfer.m_httpAlertView.reset();
    });
    // Reached after Yes, No and a stop alike; without it every later question would wait until the
    // server stops.
    m_questionTurn.fetch_add(1, std::memory_order_release);
    return yes && !m_shouldStop.load(std::memory_order_relaxed);
}

void TTFileTransfer::waitUnlessStopped(std::chrono::milliseconds interval)
{
    // The poll only looks at the descriptor and reads nothing from it, so the stop's signal stays
    // there for the other threads.
    pollfd wakeUp { m_wakeUp, POLLIN, 0 };
    ::poll(&wakeUp, 1, static_cast<int>(interval.count()));
}

void TTFileTransfer::showHttpAlert(std::shared_ptr<platform::Alert> alert)
{
    // The alert gets this object as its delegate, so the hold is taken before it is shown. One
    // field is enough, as ask() lets one question through at a time.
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
    showHttpAlert(std::make_shared<platform::Alert>("File error", unreadableRecordMessage(errorText.c_str()), this, "Ok"));
}

// The file could not be stored: what Solmira plays is not what went wrong,
// so the reason stands alone.
void TTFileTransfer::createUploadFailureAlert(const std::string& reason)
{
    showHttpAlert(std::make_shared<platform::Alert>("File error", "Solmira couldn't store this file: " + reason, this, "Ok"));
}

void TTFileTransfer::alertViewClickedButtonAtIndex(platform::Alert&, int buttonIndex)
{
    m_httpAlertIsOK.store(static_cast<uint8_t>(buttonIndex), std::memory_order_relaxed);
    m_httpAlertHasSelected.store(true, std::memory_order_release);
    // Letting go of the hold directly could destroy the object inside its own method, if it were
    // the last one.
    if (m_alertHold)
        platform::releaseLater(std::move(m_alertHold));
}

// Upload

void TTFileTransfer::beginUploadDisplay()
{
    m_uploadsUnderWay.fetch_add(1, std::memory_order_relaxed);
    onMainThread([](TTFileTransfer& transfer) { transfer.startHandlePostActivity(); });
}

// fetch_sub answers the count before the subtraction: with two uploads, the first to end reads 2
// and leaves the bar, the second reads 1 and hides it.
void TTFileTransfer::endUploadDisplay()
{
    // With several uploads at once, the bar goes with the last.
    if (m_uploadsUnderWay.fetch_sub(1, std::memory_order_relaxed) == 1)
        onMainThread([](TTFileTransfer& transfer) { transfer.stopHandlePostActivity(); });
}

int64_t TTFileTransfer::handlePost(ClientConnection& connection)
{
    beginUploadDisplay();
    MultipartHead head;
    while (head.state() == MultipartHead::State::requestHeaders || head.state() == MultipartHead::State::partHeaders) {
        if (m_shouldStop.load(std::memory_order_relaxed))
            break;
        head.take(connection.readLine(lineBufferSize));
    }
    // With a declared length of 10000 and 200 bytes already taken by the head, 9800 remain.
    // Without a positive length this is 0, and receiving then fails at its first read as cut off.
    int64_t bodyLeft = head.contentLength() > 0 ? head.contentLength() - head.bodyBytesTaken() : 0;

    bool declined = false;
    std::optional<std::string> failure;
    std::unique_ptr<IncomingFile> file;
    // If the head is incomplete or the name cannot be listed, nobody is asked and no failure is
    // set: the browser just gets the page again.
    if (head.state() == MultipartHead::State::fileData && !m_shouldStop.load(std::memory_order_relaxed)
        && canBeListed(head.fileName())) {
        if (ask(&TTFileTransfer::createFileUploadAlert, head.fileName()))
            file = receiveUpload(connection, head, bodyLeft, failure);
        else
            declined = true;
    }

    if (declined || file)
        onMainThread([](TTFileTransfer& transfer) { transfer.setProgress(1); });
    // Ended before the steps below, which may put up an alert and wait for its answer; the bar
    // would stay up all that time.
    endUploadDisplay();
    // A file exists only if receiveUpload() found a stored name for this same sent name, so the
    // optional has a value here.
    if (file)
        keepIfPlayable(std::move(file), *storedFileName(head.fileName()));
    else if (failure && !m_shouldStop.load(std::memory_order_relaxed))
        reportUploadFailure(*failure);
    writeFileList(connection);
    return bodyLeft;
}

std::unique_ptr<IncomingFile> TTFileTransfer::receiveUpload(ClientConnection& connection, const MultipartHead& head,
                                                            int64_t& bodyLeft, std::optional<std::string>& failure)
{
    std::string music = TTFilePicker::musicDirectory();
    if (!storedFileName(head.fileName())) {
        failure = twoDotsReason;
        return nullptr;
    }
    if (music.empty()) {
        failure = std::strerror(ENOENT);
        return nullptr;
    }
    auto file = std::make_unique<IncomingFile>(music);
    if (!file->isOpen()) {
        failure = file->failure();
        return nullptr;
    }
    // Kept apart from `failure`, which must stay empty after a stop so that no alert follows.
    std::string why;
    switch (receiveFileData(connection, *file, head, bodyLeft, why)) {
    case Received::whole:
        return file;
    case Received::failed:
        failure = why;
        break;
    case Received::stopped:
        break;
    }
    // The temporary file goes now, before anything is said.
    return nullptr;
}

TTFileTransfer::Received TTFileTransfer::receiveFileData(ClientConnection& connection, IncomingFile& file,
                                                         const MultipartHead& head, int64_t& bodyLeft,
                                                         std::string& failure)
{
    connection.limitBody();
    PartDataScanner scanner(head.dataDelimiter(), dataBlockBytes);
    // The share of the data that came, as far as the declared length tells.
    const double expected = static_cast<double>(std::max<int64_t>(head.fileDataLength(), 1));
    int64_t written = 0;
    ProgressPacer pacer;
    while (!scanner.isComplete()) {
        if (m_shouldStop.load(std::memory_order_relaxed))
            return Received::stopped;
        std::span<char> space = scanner.space();
        // With 2048 bytes of room and 300 left in the body, 300 are asked for. Reading past the
        // declared body could wait for bytes the browser never sends.
        ssize_t got = bodyLeft > 0 ? connection.read(space.data(), static_cast<std::size_t>(std::min<int64_t>(
                                                                          static_cast<int64_t>(space.size()), bodyLeft)))
                                   : 0;
        if (got <= 0) {
            // A stop can end the read too, so it is ruled out before the browser is blamed.
            if (m_shouldStop.load(std::memory_order_relaxed))
                return Received::stopped;
            failure = cutOffReason;
            return Received::failed;
        }
        // Counts everything received, the delimiter included, while `written` counts file data
        // only.
        bodyLeft -= got;
        std::string_view data = scanner.take(static_cast<std::size_t>(got));
        if (!file.write(data.data(), data.size())) {
            failure = file.failure();
            return Received::failed;
        }
        written += static_cast<int64_t>(data.size());
        if (pacer.isDue(ProgressPacer::Clock::now())) {
            // 512000 bytes of an expected 1024000 give 0.5. The cap matters when the declared
            // length is too small or missing, as `expected` is then as low as 1.
            float progress = static_cast<float>(std::min(1.0, static_cast<double>(written) / expected));
            onMainThread([progress](TTFileTransfer& transfer) { transfer.setProgress(progress); });
        }
    }
    // Data counts as whole only once the close has succeeded too.
    if (!file.close()) {
        failure = file.failure();
        return Received::failed;
    }
    return Received::whole;
}

void TTFileTransfer::keepIfPlayable(std::unique_ptr<IncomingFile> file, const std::string& name)
{
    // Null stands for playable, so a reader that gives no error string still needs a non-null
    // value here.
    const char* refusal = nullptr;
    {
        TTAudioFile reader(file->path());
        if (!reader.isLoaded())
            refusal = reader.errString() ? reader.errString() : "";
    }
    if (!refusal) {
        if (!file->keepAs(TTFilePicker::musicDirectory() + "/" + name)) {
            // The reason is copied out first, as the file is dropped before the alert, which
            // blocks until it is answered.
            std::string reason = file->failure();
            file.reset();
            reportUploadFailure(reason);
        }
        return;
    }
    // The refused file goes while the alert is up.
    ask(&TTFileTransfer::createFileIncorrectAlert, refusal, [&file] { file.reset(); });
}

void TTFileTransfer::reportUploadFailure(const std::string& reason)
{
    // The answer is not used, but the wait is real: handlePost() sends the page only after the
    // alert is dismissed or the server stops.
    ask(&TTFileTransfer::createUploadFailureAlert, reason);
}

// Delete

void TTFileTransfer::deleteFile(ClientConnection& connection, const std::string& text)
{
    // Decoding comes before the cut to the last component: "a%2Fb" becomes "a/b" and then "b". The
    // other way round, the encoded slash would end up in the name.
    std::string decoded = upload_page::percentDecode(text);
    std::string name(lastPathComponent(decoded));
    bool yes = ask(&TTFileTransfer::createFileDeleteAlert, name);
    std::string music = TTFilePicker::musicDirectory();
    // Only a name inside the music directory is ever removed: "" and ".."
    // would name the directory itself or its parent.
    if (yes && !music.empty() && !name.empty() && name != "." && name != "..")
        ::unlink((music + "/" + name).c_str());
    // Sent after No as well. The directory is read afresh, so the list shows what is really there,
    // whatever became of the unlink.
    writeFileList(connection);
}
