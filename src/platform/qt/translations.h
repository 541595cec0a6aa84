// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QCoreApplication;

namespace quendo {

// Qt's own texts (dialog buttons, the file dialog) in Italian, like the rest of the program.
void installItalianTranslations(QCoreApplication &app);

} // namespace quendo
