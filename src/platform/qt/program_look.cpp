// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/program_look.h"

#include <QApplication>
#include <QFont>
#include <QProxyStyle>

// The icon lives in a static library, whose resources must be registered by hand.
static void registerResources()
{
    Q_INIT_RESOURCE(quendo);
}

namespace quendo {
namespace {

// Dialog buttons carry their text only, in the plain look of the whole window.
class ProgramStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *data) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

// Sets the program's look before the window exists, so that every widget inherits it.
QWidget *withProgramLook(QWidget *parent)
{
    registerResources();
    // The nearest to the classic small window font, fully hinted: the views' 8 px cell
    // needs whole-pixel advances, and the editing component builds its fonts from this one.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8.25);
    font.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(font);
    if (!dynamic_cast<ProgramStyle *>(QApplication::style()))
        QApplication::setStyle(new ProgramStyle);
    return parent;
}

QIcon programIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/quendo32.xpm"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/quendo16.xpm"), QSize(16, 16));
    return icon;
}

} // namespace quendo
