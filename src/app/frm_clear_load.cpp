// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Choosing the source, proposing the destination and loading the source into its view.
#include "app/frm_clear.h"

#include "app/messages.h"
#include "jobs/job_source.h"
#include "textfiles/destination_rule.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <new>
#include <sys/stat.h>

namespace quendo {
namespace {

// The window holds a source about twice over while it loads it, and a line-wise run shows it
// once more: a source takes up to four times its size. Beyond 1 GiB the views cannot hold it.
std::size_t largestShownSource(std::uint64_t availableMemory)
{
    constexpr std::uint64_t kViewLimit = std::uint64_t(1) << 30;
    if (availableMemory == 0)
        return kViewLimit;
    return std::size_t(std::min(kViewLimit, availableMemory / 4));
}

// The file that path may stand for but does not name: the text of a path shows a byte that is
// no part of a UTF-8 character as U+FFFD, so that two names can read alike. With the path's
// bytes, those bytes when they are not UTF-8; without, a name beside one of path's parts that
// reads as that part but is another. nullopt when path names its file exactly.
std::optional<std::string> notNamedBy(const QString &path, const QByteArray &bytes)
{
    if (!bytes.isEmpty()) {
        if (QFile::encodeName(QFile::decodeName(bytes)) == bytes)
            return std::nullopt;
        return bytes.toStdString();
    }
    if (!path.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    const QStringList parts = path.split(u'/');
    std::string before; // the bytes of the parts before this one, each with its slash
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::string named = QFile::encodeName(parts[i]).toStdString();
        if (parts[i].contains(QChar::ReplacementCharacter)) {
            std::error_code error;
            for (const auto &entry :
                std::filesystem::directory_iterator(before.empty() ? "." : before, error)) {
                const std::string name = entry.path().filename().native();
                if (name == named || QFile::decodeName(QByteArray::fromStdString(name)) != parts[i])
                    continue;
                std::string other = before + name;
                for (qsizetype j = i + 1; j < parts.size(); ++j)
                    other += "/" + QFile::encodeName(parts[j]).toStdString();
                return other;
            }
        }
        before += named + "/";
    }
    return std::nullopt;
}

} // namespace

QString Frm_clear::ChooseFile(const QString &initial, const QString &filter)
{
    std::optional<QString> chosen = m_givenSource;
    m_chosenBytes = chosen ? m_givenBytes : QByteArray();
    m_givenSource.reset();
    m_givenBytes.clear();
    if (!chosen)
        chosen = m_surface.openFileDialog(initial, filter);
    return chosen ? *chosen : initial;
}

void Frm_clear::SelectSource()
{
    // The dialog and the load's messages take events; a file dropped meanwhile must wait.
    m_choosing = true;
    struct Chosen
    {
        bool &flag;
        ~Chosen() { flag = false; }
    } chosen { m_choosing };
    m_state.source_path = ChooseFile(m_c.ed_path.text(), text::kFilter);
    m_c.ed_path.setText(m_state.source_path);
    m_c.ed_path_dest.setText(QString::fromStdU32String(
        destinationFor(m_state.source_path.toStdU32String(), m_c.ed_path.text().toStdU32String())));
    enterState(WindowState::Loading);
    // When nothing usable was loaded no operation may start, and the user can choose again.
    enterState(LoadSource() ? WindowState::Loaded : WindowState::Choosing);
}

bool Frm_clear::LoadSource()
{
    m_c.ed_file_new.setBytes({});
    if (m_state.source_path.contains(text::kPlaceholder)) {
        m_surface.showMessage(text::kNoFile);
        return false;
    }
    if (const std::optional<std::string> other = notNamedBy(m_state.source_path, m_chosenBytes)) {
        // The destination proposed from the text would be named after another file.
        m_c.ed_path_dest.setText({});
        m_surface.showMessage(text::nameNotUtf8(*other));
        return false;
    }
    if (!m_source.open(QFile::encodeName(m_state.source_path).toStdString())) {
        m_surface.showMessage(text::cannotOpenSource(m_state.source_path, m_source.error().error));
        return false;
    }
    if (!sourceFits(false)) {
        m_source.close();
        return false;
    }
    try {
        return readSource();
    } catch (const std::bad_alloc &) {
        m_source.close();
        // Nothing of this load stays, nor of the earlier one, which New took from the view
        // already: the memory goes back.
        std::string().swap(m_state.text_buffer);
        m_c.ed_file.setBytes({});
        m_surface.showMessage(text::outOfMemory(m_state.source_path, -1));
        return false;
    }
}

bool Frm_clear::sourceFits(bool atRun)
{
    if (!S_ISREG(m_source.fileType())) {
        m_surface.showMessage(
            text::notARegularSource(m_state.source_path, m_source.fileType(), atRun));
        return false;
    }
    // A run holds the loaded source already: it takes what the load could take, not what the
    // memory left beside the loaded source would allow a new load.
    if (!atRun)
        m_sourceLimit = largestShownSource(m_surface.availableMemory());
    if (const std::size_t size = m_source.sizeHint(); size > m_sourceLimit) {
        m_surface.showMessage(text::tooLargeToShow(m_state.source_path, size, m_sourceLimit));
        return false;
    }
    return true;
}

bool Frm_clear::readSource()
{
    const std::string path = QFile::encodeName(m_state.source_path).toStdString();
    const std::size_t room = m_source.sizeHint() + m_source.sizeHint() / 16 + 2;
    // The view makes its room while the job reads.
    m_c.ed_file.expectText(qsizetype(room));
    PreparedSource prepared;
    // Built aside, so that a failed read leaves the earlier load as it was.
    RecordText loaded;
    RunEnd end = RunEnd::Done;
    waitFor([&] {
        prepared = prepareSource(m_source, path, {});
        if (prepared.wide)
            return;
        loaded.text().reserve(room);
        LineCopy copy;
        NoPauses noPauses;
        end = runLines(m_source, copy, loaded, noPauses);
    });
    if (prepared.wide) {
        m_source.close();
        m_c.ed_file.expectText(0);
        m_surface.showMessage(text::wideSourceRefused(m_state.source_path, *prepared.wide));
        return false;
    }
    const SourceEncoding &encoding = prepared.encoding;
    if (end != RunEnd::Done) {
        int error = m_source.error().error;
        m_source.close();
        m_c.ed_file.expectText(0);
        m_surface.showMessage(text::cannotReadSource(m_state.source_path, error));
        return false;
    }
    m_c.ProgressBar1.setValue(static_cast<float>(m_state.line_count));
    replaceText(m_state.text_buffer, std::move(loaded.text()));
    m_encoding = encoding;
    m_c.ed_file.setEncoding(encoding.encoding);
    m_c.ed_file_new.setEncoding(encoding.encoding);
    m_state.line_count = static_cast<std::int32_t>(
        std::min<std::int64_t>(loaded.records(), std::numeric_limits<std::int32_t>::max()));
    m_c.ed_file.setBytes(
        QByteArray::fromRawData(m_state.text_buffer.data(), qsizetype(m_state.text_buffer.size())));
    // The window takes no input until the view holds the whole text.
    waitForViews();
    m_c.StatusBar1.setPanelText(3, QString::number(m_state.line_count) + text::kLines);
    m_source.close();
    return true;
}

} // namespace quendo
