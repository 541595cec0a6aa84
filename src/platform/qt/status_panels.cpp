// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/status_panels.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace quendo {
namespace {

// What each panel tells; its accessible name is the text it shows, as a screen reader reads it.
const char *const kPanelDescriptions[] = {
    "Cartella del programma ed esito dell'ultima operazione",
    "Funzione del programma",
    "Numero di linee del file di origine",
};

// Qt asks this factory for an object's accessible interface by class name, namespace included, so
// renaming the class or its namespace means changing the string here too. Null leaves the object
// to Qt's other factories.
QAccessibleInterface *statusBarInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("quendo::StatusPanels") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::StatusBar);
    return nullptr;
}

} // namespace

StatusPanels::StatusPanels(QWidget *parent)
    : QWidget(parent)
{
    // The static's initializer runs once, so further bars don't register the factory again; the
    // comma gives the void call a value to store.
    static const bool installed = (QAccessible::installFactory(statusBarInterface), true);
    (void)installed;
    setAccessibleName(QStringLiteral("Barra di stato"));
    int left = 0;
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusBar1_panel%1").arg(i + 1));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Plain text keeps a path or message containing markup characters from being read as rich
        // text.
        label->setTextFormat(Qt::PlainText);
        label->setIndent(3);
        label->setMinimumWidth(kWidths[i]);
        // Each panel starts where the last one ended: 0, 363, then 659, the third ending at 755.
        label->setGeometry(left, 0, kWidths[i], 17);
        label->setAccessibleDescription(QString::fromUtf8(kPanelDescriptions[i]));
        left += kWidths[i];
        m_panels[i] = label;
    }
}

QLabel *StatusPanels::panel(int index) const
{
    // Panels count from 1; for any other index the null makes setPanelText do nothing and
    // panelText return an empty string.
    if (index < 1 || index > int(m_panels.size()))
        return nullptr;
    return m_panels[std::size_t(index - 1)];
}

void StatusPanels::setPanelText(int index, const QString &text)
{
    if (QLabel *label = panel(index))
        label->setText(text);
}

QString StatusPanels::panelText(int index) const
{
    const QLabel *label = panel(index);
    return label ? label->text() : QString();
}

} // namespace quendo
