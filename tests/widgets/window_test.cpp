// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The window as the user sees it: layout, menus, initial states, fonts, ruler and status bar.
#include "find_action.h"
#include "platform/qt/qt_window.h"
#include "qt_printers.h"

#include <QAction>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <Qsci/qsciscintillabase.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace quendo {
namespace {

using Sci = QsciScintillaBase;

// Each test builds its own QtWindow with no logic behind it and compares it with expected values,
// often held in a table. Widgets and actions are found by object name, and window.controls()
// changes state through the interface the program uses. Where the look itself matters, grab()
// renders a widget into an image whose pixels are counted or located, so those tests need no
// visible window. Coordinates are pixels relative to the widget named in the check.
class WindowTest : public ::testing::Test
{
protected:
    // Gives null, after recording a failure, when no child has both this name and type T.
    // ASSERT_NE cannot be used here because it needs a function returning void, so a caller that
    // must stop on null asserts it itself.
    template<class T = QWidget> T *widget(const char *name)
    {
        T *found = window.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAction *action(const char *name) { return findAction(window, name); }
    // Columns of dark pixels on one row of a rendered widget.
    static std::vector<int> darkColumns(const QImage &image, int y)
    {
        // Columns come out in ascending order, so callers can compare the whole vector or take its
        // ends with front() and back(). qGray runs from 0 for black to 255 for white, so pale
        // backgrounds and light smoothing stay out.
        std::vector<int> columns;
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                columns.push_back(x);
        return columns;
    }

    QtWindow window;
};

// The geometry is relative to the parent, and a null parent stands for the window's central
// widget.
struct Placement
{
    const char *name;
    const char *parent;
    QRect geometry;
};

TEST_F(WindowTest, ControlsSitWhereTheLayoutPutsThem)
{
    // The lower rows add up to the client height: Frame_path starts at 488 and is 41 high, so
    // StatusBar1 begins at 529 and, 17 high, ends at 546. The frames share one row of pixels, as
    // Frame_work ends at 489.
    const Placement table[] = {
        { "Frame_work", nullptr, { 0, 0, 737, 489 } },
        { "ed_path", "Frame_work", { 8, 16, 721, 19 } },
        { "ed_file", "Frame_work", { 8, 32, 721, 193 } },
        { "ed_path_dest", "Frame_work", { 8, 264, 721, 19 } },
        { "ed_file_new", "Frame_work", { 8, 280, 721, 201 } },
        { "Frame_path", nullptr, { 0, 488, 737, 41 } },
        { "ProgressBar1", "Frame_path", { 8, 16, 721, 17 } },
        { "StatusBar1", nullptr, { 0, 529, 736, 17 } },
    };
    for (const Placement &row : table) {
        SCOPED_TRACE(row.name);
        QWidget *control = widget(row.name);
        ASSERT_NE(control, nullptr);
        QWidget *expectedParent = row.parent ? widget(row.parent) : window.centralWidget();
        EXPECT_EQ(control->parentWidget(), expectedParent);
        EXPECT_EQ(control->geometry(), row.geometry);
    }
}

TEST_F(WindowTest, ClientAreaIsFixedBelowTheMenuBarAndShownAtItsStoredPlace)
{
    window.showAtStoredPosition();
    QWidget *client = window.centralWidget();
    EXPECT_EQ(client->size(), QSize(736, 546));
    EXPECT_EQ(client->pos(), QPoint(0, window.menuBar()->height()));
    EXPECT_GT(window.menuBar()->height(), 0);
    // The menu bar's height depends on font and style, so it is measured rather than written as a
    // number; only the 546 pixels below it are fixed.
    EXPECT_EQ(window.height(), window.menuBar()->height() + 546);
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), window.size());
    EXPECT_EQ(window.maximumSize(), window.size());
    // The stored place is that of the client area, so the menu bar lies above y 120.
    EXPECT_EQ(client->mapToGlobal(QPoint(0, 0)), QPoint(149, 120));
}

TEST_F(WindowTest, TitleBarHasCaptionAndCloseBoxOnly)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quendo 1.0"));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(WindowTest, IconHasSixteenColourImagesOfBothSizes)
{
    const QIcon icon = window.windowIcon();
    for (int size : { 16, 32 }) {
        SCOPED_TRACE(size);
        // QIcon may return a smaller pixmap than asked for but does not enlarge one, so a missing
        // 32-pixel image would fail the size check.
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        // Fully transparent pixels are left out. The lower bound below rules out a blank or flat
        // image, and the upper one would catch the blended shades that smooth scaling adds.
        std::set<QRgb> colours;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    colours.insert(image.pixel(x, y));
        EXPECT_GE(colours.size(), 3u);
        EXPECT_LE(colours.size(), 16u);
    }
}

TEST_F(WindowTest, MenuBarHoldsTheMenusInOrderWithTheirItems)
{
    struct Entry
    {
        QString caption;
        QStringList items; // "-" for a separator; empty for a command of the bar itself
    };
    const std::vector<Entry> expected = {
        { "&File", { "&Nuovo", "-", "&Esci" } },
        { "Fil&tri",
            { "Codice &ASCII di fine riga", "Righe a &lunghezza fissa", "&Unix >> Windows" } },
        { "&Utility",
            { "&Trova e sostituisci", QStringLiteral("Dividi in più files"),
                "Inserisci &numeri di riga" } },
        { "&Stop", {} },
    };
    const QList<QAction *> bar = window.menuBar()->actions();
    // Fatal on a mismatch, because the loop indexes the bar by the positions of the expected list.
    ASSERT_EQ(bar.size(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].caption.toStdString());
        EXPECT_EQ(bar[i]->text(), expected[i].caption);
        QMenu *menu = bar[i]->menu();
        // A command placed directly on the bar has no menu, so the empty item list selects this
        // branch and the loop goes on to the next entry.
        if (expected[i].items.isEmpty()) {
            EXPECT_EQ(menu, nullptr);
            EXPECT_TRUE(bar[i]->shortcut().isEmpty());
            continue;
        }
        ASSERT_NE(menu, nullptr);
        // Separators become "-", so one comparison covers the captions, their order and the places
        // of the separators. The captions keep the "&" that marks the mnemonic, because text()
        // returns it.
        QStringList items;
        for (QAction *item : menu->actions()) {
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
            EXPECT_TRUE(item->shortcut().isEmpty()) << item->text().toStdString();
        }
        EXPECT_EQ(items, expected[i].items);
    }
}

// Keeps the commands in order of arrival, so a test sees a command given twice as well as a wrong
// one.
class RecordingHandler : public CommandHandler
{
public:
    void command(Command command) override { commands.push_back(command); }
    std::vector<Command> commands;
};

TEST_F(WindowTest, EachItemGivesItsCommand)
{
    // Operations and plain commands share one table because an Operation converts to a Command.
    const std::pair<const char *, Command> table[] = {
        { "mnu_nuovo", Command::New },
        { "mnuEsci", Command::Exit },
        { "mnuASCII", Operation::Ascii },
        { "mnuFixLen", Operation::FixLen },
        { "mnuUnix", Operation::Unix },
        { "mnuTRovaSostituisci", Operation::FindReplace },
        { "mnuDividi", Operation::Split },
        { "mnuNumeriRiga", Operation::NumberLines },
        { "mnu_stop", Command::Stop },
    };
    RecordingHandler handler;
    window.setCommandHandler(&handler);
    for (const auto &[name, command] : table) {
        SCOPED_TRACE(name);
        handler.commands.clear();
        QAction *item = action(name);
        ASSERT_NE(item, nullptr);
        // Several of these items are greyed at the start, and trigger() on a disabled action would
        // send nothing.
        item->setEnabled(true);
        item->trigger();
        // Comparing the whole vector demands exactly one command for each trigger.
        EXPECT_EQ(handler.commands, std::vector<Command> { command });
    }
}

TEST_F(WindowTest, AtStartOnlyTheFileMenuIsAvailable)
{
    const std::pair<const char *, bool> table[] = {
        { "mnuFile", true },
        { "mnu_nuovo", true },
        { "mnuEsci", true },
        { "mnuFiltri", false },
        { "mnuUtility", false },
        { "mnu_stop", false },
    };
    for (const auto &[name, enabled] : table) {
        SCOPED_TRACE(name);
        QAction *item = action(name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isEnabled(), enabled);
    }
    // These widgets sit inside the two frames, and a QWidget counts as disabled while its parent
    // is, so this also shows that both frames start disabled.
    for (const char *name :
        { "ed_path", "ed_file", "ed_path_dest", "ed_file_new", "ProgressBar1" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(widget(name)->isEnabled());
    }
}

TEST_F(WindowTest, SwitchesEnableWhatTheUserCanUse)
{
    Controls &c = window.controls();
    struct Row
    {
        // A reference, so that setEnabled() in the loop acts on the window's own control.
        Switch &control;
        const char *shows; // a widget inside a frame, or the menu or item
    };
    // The frame rows name a widget inside the frame, which checks that the switch reaches the
    // contents and not just the frame.
    const Row table[] = {
        { c.Frame_work, "ed_path" },
        { c.Frame_work, "ed_file_new" },
        { c.Frame_path, "ProgressBar1" },
        { c.mnuFile, "mnuFile" },
        { c.mnu_nuovo, "mnu_nuovo" },
        { c.mnuEsci, "mnuEsci" },
        { c.mnuFiltri, "mnuFiltri" },
        { c.mnuUtility, "mnuUtility" },
        { c.mnu_stop, "mnu_stop" },
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.shows);
        // A QMenu is a QWidget too, so a lookup by name may find the menu itself. Such a hit is
        // passed over and the action is asked instead, since its state is what the menu bar shows.
        auto shownEnabled = [&] {
            QWidget *inside = window.findChild<QWidget *>(QString::fromLatin1(row.shows));
            return (inside && !qobject_cast<QMenu *>(inside)) ? inside->isEnabled()
                                                              : action(row.shows)->isEnabled();
        };
        // Three settings pass through both changes, on to off and off to on, whatever state the
        // control started in.
        for (bool on : { true, false, true }) {
            row.control.setEnabled(on);
            EXPECT_EQ(row.control.isEnabled(), on);
            EXPECT_EQ(shownEnabled(), on);
        }
    }
}

TEST_F(WindowTest, FieldsAndViewsShowTheirDesignTextsAndTips)
{
    // With no logic attached, nothing but the window itself can have set these texts.
    EXPECT_EQ(widget<QLineEdit>("ed_path")->text(),
        QStringLiteral("Seleziona un file di testo da filtrare..."));
    EXPECT_EQ(widget<QLineEdit>("ed_path_dest")->text(), QString());
    EXPECT_EQ(widget("ed_file")->toolTip(), QStringLiteral("File originario"));
    EXPECT_EQ(widget("ed_file_new")->toolTip(), QStringLiteral("File generato"));
    EXPECT_TRUE(widget<QGroupBox>("Frame_work")->title().isEmpty());
    EXPECT_EQ(widget<QGroupBox>("Frame_path")->title(), QStringLiteral("Stato"));
}

TEST_F(WindowTest, ViewsUseTheMonospaceFontWithAnEightPixelCell)
{
    for (const char *name : { "ed_file", "ed_file_new" }) {
        SCOPED_TRACE(name);
        auto *view = widget<Sci>(name);
        ASSERT_NE(view, nullptr);
        // Scintilla writes the name and its closing zero into this buffer, so it must be longer
        // than the font name.
        char family[64] = {};
        view->SendScintilla(Sci::SCI_STYLEGETFONT, Sci::STYLE_DEFAULT, family);
        EXPECT_STREQ(family, "DejaVu Sans Mono");
        // Ten characters show a fraction that one would hide: a cell of 7.8 pixels rounds to 8 for
        // a single letter but gives 78 here. The "W" then checks that a wide letter takes the same
        // cell as a digit.
        EXPECT_EQ(view->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, "0123456789"), 80);
        EXPECT_EQ(view->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, "W"), 8);
    }
}

TEST_F(WindowTest, StatusCaptionIsBlueInTheSansFont)
{
    auto *frame = widget<QGroupBox>("Frame_path");
    // QFontInfo tells which font is really used, so a substitute for a missing family would be
    // noticed.
    const QFontInfo font(frame->font());
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(frame->font().pointSizeF(), 8.25);
    // Both states are drawn because a style commonly greys a disabled group box's title, while
    // this caption has to stay blue.
    for (bool enabled : { false, true }) {
        SCOPED_TRACE(enabled);
        window.controls().Frame_path.setEnabled(enabled);
        const QImage image = frame->grab(QRect(0, 0, 60, 14)).toImage();
        int blue = 0;
        int pure = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c(image.pixel(x, y));
                // The comparison adds 0 or 1. A smoothed pixel of (100, 100, 255) counts, with a
                // difference of 155, but (160, 160, 255) does not, with 95; white and greys give
                // 0. Pure blue counts here and in the next line.
                blue += c.blue() - std::max(c.red(), c.green()) > 100;
                pure += c == QColor(0, 0, 255);
            }
        }
        // The five letters, drawn blue with smoothed edges around pure blue strokes.
        EXPECT_GT(blue, 40);
        EXPECT_GT(pure, 5);
    }
}

TEST_F(WindowTest, RulerTicksFallOnEveryTenthCellOfBothViews)
{
    // A hundred one-byte characters reach past the last tick, which stands at column 90.
    const QByteArray digits = QByteArray("1234567890").repeated(10);
    window.controls().ed_file.setBytes(digits);
    window.controls().ed_file_new.setBytes(digits);
    auto *frame = widget("Frame_work");
    // A disabled frame may be painted in paler colours, which darkColumns() would not count.
    window.controls().Frame_work.setEnabled(true);
    const QImage image = frame->grab().toImage();

    std::vector<int> ticks;
    // The views begin 8 pixels into the frame and ten cells of 8 pixels make 80, so the ticks run
    // 8, 88, 168 and so on to 728.
    for (int i = 0; i < 10; ++i)
        ticks.push_back(8 + 80 * i);
    // Below the ruler's line the row crosses the ticks only.
    EXPECT_EQ(darkColumns(image, 260), ticks);
    // This row is above the ruler's line, so the ticks have to cross the line and stand out on
    // both sides.
    EXPECT_EQ(darkColumns(image, 250), ticks);
    const std::vector<int> line = darkColumns(image, 256);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.front(), 8);
    EXPECT_EQ(line.back(), 728);
    // From 8 to 728 inclusive is 721 columns, so with both ends checked this count proves that the
    // line has no gap.
    EXPECT_EQ(line.size(), 721u);

    for (const char *name : { "ed_file", "ed_file_new" }) {
        SCOPED_TRACE(name);
        auto *view = widget<Sci>(name);
        for (int i = 0; i < 10; ++i) {
            // The position is a byte offset, equal to the column here because the text is one
            // ASCII line. The x returned belongs to the view, so it is mapped into the frame
            // before the comparison: column 30 must land on 248, the fourth tick.
            const int x = int(view->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, 10L * i));
            EXPECT_EQ(view->viewport()->mapTo(frame, QPoint(x, 0)).x(), ticks[std::size_t(i)])
                << "column " << 10 * i;
        }
    }
}

TEST_F(WindowTest, RulerNumbersStandAboveTheTicks)
{
    // The second value is the left edge of a label 17 pixels wide. From "10" on, its middle column
    // is the tick: "10" covers 80 to 96, with 88 in the middle. The "1" has a place of its own.
    const std::pair<const char *, int> table[] = {
        { "1", 16 },
        { "10", 80 },
        { "20", 160 },
        { "30", 240 },
        { "40", 320 },
        { "50", 400 },
        { "60", 480 },
        { "70", 560 },
        { "80", 640 },
        { "90", 720 },
    };
    auto *frame = widget("Frame_work");
    std::vector<std::pair<QString, QRect>> labels;
    // Positions are mapped into the frame, so they hold whatever widget is the label's direct
    // parent.
    for (QLabel *label : frame->findChildren<QLabel *>())
        labels.emplace_back(label->text(), QRect(label->mapTo(frame, QPoint(0, 0)), label->size()));
    // Together with the search for each caption, the equal count shows that the frame holds no
    // other labels.
    ASSERT_EQ(labels.size(), std::size(table));
    for (const auto &[caption, left] : table) {
        SCOPED_TRACE(caption);
        // The init-capture gives the lambda a plain name, because C++17 does not let it capture a
        // structured binding directly.
        const auto found = std::find_if(labels.begin(), labels.end(),
            [&caption = caption](const auto &l) { return l.first == caption; });
        ASSERT_NE(found, labels.end());
        // The labels end at y 249, just above row 250, where the ruler test expects nothing but
        // ticks.
        EXPECT_EQ(found->second, QRect(left, 232, 17, 17));
    }
}

TEST_F(WindowTest, ViewTextIsDrawnOnTheCellsFromTheLeftEdge)
{
    // A bar in every cell: the drawn bars repeat every 8 px from the view's edge.
    window.controls().ed_file_new.setBytes(QByteArray(80, '|'));
    window.controls().Frame_work.setEnabled(true);
    auto *view = widget<Sci>("ed_file_new");
    const QImage image = view->viewport()->grab().toImage();
    const int lineHeight = int(view->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL));
    // Half a line down crosses the bars of the first line near their middle.
    const std::vector<int> bars = darkColumns(image, lineHeight / 2);
    // One dark column for each cell; the 80 cells take 640 pixels and so fit in the 721 of the
    // view.
    ASSERT_EQ(bars.size(), 80u);
    // The first bar lies within the first cell, so no margin pushes the text to the right.
    EXPECT_LT(bars.front(), 8);
    // Each bar is measured from the first, so a rounding error that builds up would show: with the
    // first at 3, the last must be at 635.
    for (std::size_t k = 0; k < bars.size(); ++k)
        EXPECT_EQ(bars[k], bars.front() + 8 * int(k)) << "cell " << k;
}

TEST_F(WindowTest, StatusBarShowsThreePanelsSideBySide)
{
    struct Panel
    {
        int left, width;
        QString text;
    };
    // Each panel starts where the one before it ends: 363 + 296 = 659. The last reaches 755,
    // beyond the bar's width of 736.
    const Panel table[] = {
        { 0, 363, "" },
        { 363, 296, "Filtri per file di testo" },
        { 659, 96, "Line:" },
    };
    auto *bar = widget("StatusBar1");
    std::vector<QLabel *> panels;
    for (QLabel *label : bar->findChildren<QLabel *>())
        panels.push_back(label);
    // findChildren() does not promise an order from left to right, so the labels are sorted by x
    // to match the table.
    std::sort(panels.begin(), panels.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
    ASSERT_EQ(panels.size(), std::size(table));
    for (std::size_t i = 0; i < panels.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(panels[i]->geometry(), QRect(table[i].left, 0, table[i].width, 17));
        EXPECT_EQ(panels[i]->minimumWidth(), table[i].width);
        EXPECT_EQ(panels[i]->text(), table[i].text);
        // Panels are numbered from 1 in the controls' interface but from 0 in this vector.
        EXPECT_EQ(window.controls().StatusBar1.panelText(int(i) + 1), table[i].text);
    }

    StatusBar &status = window.controls().StatusBar1;
    status.setPanelText(1, QStringLiteral("Home dir: /opt/quendo"));
    status.setPanelText(3, QStringLiteral("12 linee"));
    // The simple text is kept apart from the panels: it can be read back, but none of the three
    // labels may show it.
    status.setSimpleText(QStringLiteral("Operazione completata!"));
    EXPECT_EQ(panels[0]->text(), QStringLiteral("Home dir: /opt/quendo"));
    EXPECT_EQ(panels[2]->text(), QStringLiteral("12 linee"));
    EXPECT_EQ(status.simpleText(), QStringLiteral("Operazione completata!"));
    for (QLabel *panel : panels)
        EXPECT_NE(panel->text(), QStringLiteral("Operazione completata!"));
}

struct ProgressRow
{
    float min, max, value;
    double filled; // the part of the bar shown full
};

TEST_F(WindowTest, ProgressBarFillsInProportion)
{
    // Beyond plain fractions, the rows cover values outside the range, which show a full or an
    // empty bar, and ranges that are empty or reversed, which show an empty one. 999999 of a
    // million is 0.999999, within the tolerance of 1.
    const ProgressRow table[] = {
        { 0, 100, 0, 0 },
        { 0, 100, 50, 0.5 },
        { 0, 100, 100, 1 },
        { 0, 3, 1, 1 / 3.0 },
        { 10, 20, 15, 0.5 },
        { 0, 1e6f, 999999, 1 },
        { 0, 100, 150, 1 },
        { 0, 100, -5, 0 },
        { 10, 10, 5, 0 },
        { 10, 5, 7, 0 },
    };
    ProgressBar &progress = window.controls().ProgressBar1;
    EXPECT_EQ(progress.min(), 0.f);
    EXPECT_EQ(progress.max(), 100.f);
    EXPECT_EQ(progress.value(), 0.f);
    auto *bar = widget<QProgressBar>("ProgressBar1");
    // Taking the fraction of the widget's own range leaves the test independent of how many
    // integer steps the bar uses.
    auto filled = [bar] {
        return double(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum());
    };
    EXPECT_EQ(filled(), 0.0);
    for (const ProgressRow &row : table) {
        SCOPED_TRACE(testing::Message() << row.min << ".." << row.max << " at " << row.value);
        // The same control goes through all the rows, so each must set minimum, maximum and value
        // afresh.
        progress.setMin(row.min);
        progress.setMax(row.max);
        progress.setValue(row.value);
        EXPECT_EQ(progress.max(), row.max);
        // The value is kept as given even where the drawing is limited: 150 of 100 reads back as
        // 150 on a full bar.
        EXPECT_EQ(progress.value(), row.value);
        // The bar has whole steps, so a third is only approximate, but the steps must be fine:
        // with 100 of them it would be 0.33 and fail.
        EXPECT_NEAR(filled(), row.filled, 1e-4);
    }
}

} // namespace
} // namespace quendo
