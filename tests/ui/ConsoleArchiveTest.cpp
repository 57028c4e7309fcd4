// The console's older lines kept outside its document: what leaves, what comes back,
// and the find bar, copy, save and undo across them.
#include "app/ConsoleEdit.h"
#include "app/FindBar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>

#include <gtest/gtest.h>

namespace {

constexpr qsizetype kViewed = 2000;

QString Numbered(int AFrom, int ATo) {
    QString text;
    for (int i = AFrom; i < ATo; ++i) text += QStringLiteral("line %1\n").arg(i, 5, 10, QChar(u'0'));
    return text;
}

// A console with its find bar, shown, whose document keeps only a few lines in view.
class ConsoleArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(Host.get());
        Console = new TConsoleEdit(Host.get());
        Console->setViewedCharacters(kViewed);
        Bar = new TFindBar(*Console, Host.get());
        layout->addWidget(Bar);
        layout->addWidget(Console);
        Host->resize(480, 320);
        Host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Host.get()));
    }

    // A run's output streamed in pieces, as runs deliver it.
    void Stream(const QString& AText, qsizetype APiece = 300) {
        Console->BeginOutput();
        for (qsizetype at = 0; at < AText.size(); at += APiece) Console->AppendOutput(AText.mid(at, APiece));
        Console->EndOutput();
    }

    qsizetype DocumentCharacters() const { return Console->document()->characterCount() - 1; }
    QString TopLine() const { return Console->cursorForPosition(QPoint(0, 0)).block().text(); }
    QString CountShown() const { return Bar->findChild<QLabel*>(QStringLiteral("lblFindCount"))->text(); }

    std::unique_ptr<QWidget> Host;
    TConsoleEdit* Console = nullptr;
    TFindBar* Bar = nullptr;
};

TEST_F(ConsoleArchiveTest, OlderLinesLeaveTheDocumentAndComeBackAsTheyWere) {
    // Coloured lines, and lines long enough to be held in several blocks.
    const QString longLine = QString(ConsoleBlocks::kMaxBlockChars * 2 + 10, u'L');
    QString output, expected;
    for (int i = 0; i < 200; ++i) {
        const QString plain = QStringLiteral("line %1 ").arg(i);
        output += plain + QStringLiteral("\x1b[31mred\x1b[0m\n");
        expected += plain + QStringLiteral("red\n");
        if (i % 50 == 25) {
            output += longLine + u'\n';
            expected += longLine + u'\n';
        }
    }
    Stream(output);
    expected += u'\n';

    EXPECT_FALSE(Console->Archive().IsEmpty());
    EXPECT_LE(DocumentCharacters(), kViewed * 5 / 4 + longLine.size() + 200);
    EXPECT_EQ(Console->document()->firstBlock().text(), TConsoleEdit::KeptAboveNote());
    // Saved and copied from the top, the archived lines stand where they were.
    EXPECT_TRUE(Console->PlainText() == expected);
    Console->selectAll();
    Console->copy();
    EXPECT_TRUE(QGuiApplication::clipboard()->text() == expected);

    // All of them back: the note goes, long lines are whole again and colours are kept.
    Console->BringBackFrom(0);
    EXPECT_TRUE(Console->Archive().IsEmpty());
    EXPECT_EQ(Console->document()->firstBlock().text(), QStringLiteral("line 0 red"));
    EXPECT_TRUE(Console->PlainText() == expected);
    const QTextBlock first = Console->document()->firstBlock();
    QTextCursor plain(first);
    plain.setPosition(first.position() + 2);
    QTextCursor red(first);
    red.setPosition(first.position() + int(first.text().indexOf(QStringLiteral("red"))) + 1);
    EXPECT_TRUE(red.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_FALSE(plain.charFormat().hasProperty(QTextFormat::ForegroundBrush));
}

TEST_F(ConsoleArchiveTest, ScrollingToTheTopBringsBackAPageAndKeepsTheLineInView) {
    Stream(Numbered(0, 2000));
    ASSERT_FALSE(Console->Archive().IsEmpty());
    const qsizetype archived = Console->Archive().Characters();
    const QString oldest = Console->document()->firstBlock().next().text();

    QScrollBar* bar = Console->verticalScrollBar();
    bar->setValue(bar->minimum());
    QCoreApplication::processEvents();
    EXPECT_LT(Console->Archive().Characters(), archived);
    EXPECT_GE(archived - Console->Archive().Characters(), std::min(archived, TConsoleEdit::kOlderLinesPage));
    // The line that was the oldest shown stays in view, below the newest brought back.
    const int number = oldest.mid(5).toInt();
    EXPECT_EQ(TopLine(), QStringLiteral("line %1").arg(number - 1, 5, 10, QChar(u'0')));
    EXPECT_FALSE(Console->AtBottom());

    // Scrolled up, the lines in view stay in view while new output sends lines far
    // above them back; at the bottom again, the document keeps the newest lines.
    const QString shown = TopLine();
    const qsizetype archivedNow = Console->Archive().Characters();
    Stream(Numbered(2000, 2100));
    EXPECT_EQ(TopLine(), shown);
    EXPECT_FALSE(Console->AtBottom());
    EXPECT_GT(Console->Archive().Characters(), archivedNow);
    Console->ScrollToBottom();
    for (int i = 0; i < 200 && DocumentCharacters() > kViewed * 5 / 4; ++i) Stream(QStringLiteral("more\n"));
    EXPECT_LE(DocumentCharacters(), kViewed * 5 / 4);
    // (Each run's output ends with a line of its own.)
    EXPECT_TRUE(Console->PlainText().startsWith(Numbered(0, 2000) + u'\n' + Numbered(2000, 2100)));
}

TEST_F(ConsoleArchiveTest, CtrlHomeGoesToTheStartOfEverything) {
    // Also in a view that is only read (a service's output), where the cursor stays put.
    for (const bool readOnly : {false, true}) {
        Console->Clear();
        Console->setReadOnly(readOnly);
        Stream(Numbered(0, 2000));
        ASSERT_FALSE(Console->Archive().IsEmpty()) << readOnly;
        Console->setFocus();
        QTest::keyClick(Console, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(Console->Archive().IsEmpty()) << readOnly;
        if (!readOnly) EXPECT_EQ(Console->textCursor().block().text(), QStringLiteral("line 00000"));
        EXPECT_EQ(TopLine(), QStringLiteral("line 00000")) << readOnly;
        EXPECT_TRUE(Console->PlainText() == Numbered(0, 2000) + u'\n') << readOnly;
    }
}

TEST_F(ConsoleArchiveTest, ATurnOfTheWheelBringsThemBackWhenNothingScrolls) {
    // Just over what the document keeps: the rest fits the view, and there is no range
    // to scroll to the top of.
    Console->setViewedCharacters(100);
    Host->resize(480, 900);
    QCoreApplication::processEvents();
    Stream(Numbered(0, 12));
    ASSERT_FALSE(Console->Archive().IsEmpty());
    QWheelEvent up(QPointF(10, 10), Console->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Console->viewport(), &up);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Console->Archive().IsEmpty());
    EXPECT_EQ(Console->document()->firstBlock().text(), QStringLiteral("line 00000"));
}

TEST_F(ConsoleArchiveTest, PastTheCapacityTheOldestArchivedLinesGoFirst) {
    Console->setCapacity(10000);
    Stream(Numbered(0, 3000));
    EXPECT_LE(Console->Characters(), 10000);
    const QString note = TConsoleEdit::RemovedNote(10000);
    const QString text = Console->PlainText();
    ASSERT_TRUE(text.startsWith(note + u'\n')) << text.left(100).toStdString();
    // What is kept runs without a gap from the oldest kept line to the last.
    const int first = text.sliced(note.size() + 1, 10).mid(5).toInt();
    EXPECT_GT(first, 0);
    EXPECT_TRUE(text == note + u'\n' + Numbered(first, 3000) + u'\n');

    // The top tells of the archived lines until they are all back; then of those gone.
    EXPECT_EQ(Console->document()->firstBlock().text(), TConsoleEdit::KeptAboveNote());
    Console->BringBackFrom(0);
    EXPECT_EQ(Console->document()->firstBlock().text(), note);
    EXPECT_TRUE(Console->PlainText() == text);
}

TEST_F(ConsoleArchiveTest, TheFindBarCountsAndFindsArchivedLines) {
    QString output;
    for (int i = 0; i < 3000; ++i) output += QStringLiteral("line %1%2\n").arg(i).arg(i % 100 == 7 ? " Error" : "");
    Stream(output);
    ASSERT_GT(Console->Archive().Characters(), 20000);

    Bar->Open();
    Bar->findChild<QLineEdit*>(QStringLiteral("edtFind"))->setText(QStringLiteral("error"));
    QTRY_COMPARE(CountShown(), QStringLiteral("30 matches"));

    // Backwards from the top of the document: the newest archived match, brought back.
    QTextCursor top(Console->document());
    Console->setTextCursor(top);
    const qsizetype archived = Console->Archive().Characters();
    ASSERT_TRUE(Bar->FindPrevious());
    EXPECT_LT(Console->Archive().Characters(), archived);
    const QTextCursor found = Console->textCursor();
    EXPECT_EQ(found.selectedText(), QStringLiteral("Error"));
    const QString line = found.block().text();
    const int number = line.mid(5, line.indexOf(u' ', 5) - 5).toInt();
    EXPECT_EQ(number % 100, 7);
    // It was the newest one above the document: the next match below is in the document.
    EXPECT_FALSE(Console->document()->toPlainText().left(found.position()).contains(QStringLiteral("line %1 ").arg(number + 100)));

    // Forwards round the end: the oldest of all.
    QTextCursor end(Console->document());
    end.movePosition(QTextCursor::End);
    Console->setTextCursor(end);
    ASSERT_TRUE(Bar->FindNext());
    EXPECT_EQ(Console->textCursor().block().text(), QStringLiteral("line 7 Error"));
    EXPECT_EQ(Console->Archive().BlockCount(), 7);
    // The count stays whole, wherever the lines are.
    QTRY_COMPARE(CountShown(), QStringLiteral("30 matches"));
}

TEST_F(ConsoleArchiveTest, TheCountFollowsLinesIntoTheArchiveAndOut) {
    Bar->Open();
    Bar->findChild<QLineEdit*>(QStringLiteral("edtFind"))->setText(QStringLiteral("line 019"));
    for (int round = 0; round < 5; ++round) Stream(Numbered(round * 400, round * 400 + 400));
    // Lines 01900 to 01999.
    ASSERT_FALSE(Console->Archive().IsEmpty());
    QTRY_COMPARE(CountShown(), QStringLiteral("100 matches"));
    Console->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    QTRY_COMPARE(CountShown(), QStringLiteral("100 matches"));
    Console->Clear();
    EXPECT_TRUE(Console->Archive().IsEmpty());
    EXPECT_EQ(Console->Characters(), 0);
    QTRY_COMPARE(CountShown(), QStringLiteral("No matches"));
}

TEST_F(ConsoleArchiveTest, TheUsersEditsAtTheEndSurviveLinesLeavingTheTop) {
    Stream(Numbered(0, 500));
    Console->moveCursor(QTextCursor::End);
    QTest::keyClicks(Console, QStringLiteral("typed"));
    const qsizetype archived = Console->Archive().Characters();
    Stream(Numbered(500, 600));
    ASSERT_GT(Console->Archive().Characters(), archived);
    EXPECT_TRUE(Console->PlainText().contains(QStringLiteral("typed\n")));
    Console->Undo();
    EXPECT_FALSE(Console->PlainText().contains(QStringLiteral("typed")));
    Console->Redo();
    EXPECT_TRUE(Console->PlainText().contains(QStringLiteral("typed\n")));
}

TEST(ConsoleArchive, LinesHeldInSeveralBlocksMoveWhole) {
    // A document with a line in three blocks between two short ones.
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("first"));
    for (const char* text : {"long-a", "long-b", "long-c"}) {
        cursor.insertBlock(ConsoleBlocks::FormatOf(text[5] == 'a' ? ConsoleBlocks::TKind::Line
                                                                 : ConsoleBlocks::TKind::Continuation));
        cursor.insertText(QString::fromLatin1(text));
    }
    cursor.insertBlock(ConsoleBlocks::FormatOf(ConsoleBlocks::TKind::Line));
    cursor.insertText(QStringLiteral("last"));

    TConsoleArchive archive;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) archive.Add(block);
    EXPECT_EQ(archive.Characters(), document.characterCount());
    EXPECT_EQ(archive.PlainText(), QStringLiteral("\nfirst\nlong-along-blong-c\nlast"));
    const auto match = archive.FindLast(QStringLiteral("-B"), Qt::CaseInsensitive);
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->Block, 2);
    EXPECT_EQ(match->At, 4);
    EXPECT_FALSE(archive.FindFirst(QStringLiteral("along"), Qt::CaseSensitive).has_value());

    // Taking a block from within the long line takes the whole line.
    const quint64 stamp = archive.ChunkStamp(0);
    const auto taken = archive.TakeFrom(3);
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken.front().Text, QStringLiteral("long-a"));
    EXPECT_EQ(taken[2].Kind, ConsoleBlocks::TKind::Continuation);
    EXPECT_NE(archive.ChunkStamp(0), stamp);
    // Dropping past the first line's start drops the rest of the line with it.
    for (const auto& block : taken) {
        QTextDocument one;
        QTextCursor(&one).insertText(block.Text);
        QTextCursor format(&one);
        format.setBlockFormat(ConsoleBlocks::FormatOf(block.Kind));
        archive.Add(one.firstBlock());
    }
    EXPECT_EQ(archive.DropOldest(7), qsizetype(6 + 7 + 7 + 7));
    EXPECT_EQ(archive.PlainText(), QStringLiteral("\nlast"));
}

}  // namespace
