#include "app/ConsoleEdit.h"

#include "app/ConsoleUndo.h"
#include "app/Fonts.h"
#include "platform/CodePage.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

const QColor kSuccessColour(0x9E, 0x9E, 0x9E);
const QColor kFailureColour(0xFF, 0x55, 0x55);

// The menu item AOld gives way to one that runs ARun, with the same text and name.
void ReplaceMenuItem(QMenu& AMenu, QAction* AOld, bool AEnabled, const std::function<void()>& ARun) {
    auto* item = new QAction(AOld->icon(), AOld->text(), &AMenu);
    item->setObjectName(AOld->objectName());
    item->setEnabled(AEnabled);
    QObject::connect(item, &QAction::triggered, &AMenu, ARun);
    AMenu.insertAction(AOld, item);
    AMenu.removeAction(AOld);
    delete AOld;
}

// Keeps the view at the bottom across an addition when it was there before.
class TFollowOutput {
public:
    explicit TFollowOutput(TConsoleEdit& AConsole) : FConsole(AConsole), FFollow(AConsole.AtBottom()) {}
    ~TFollowOutput() {
        if (FFollow) FConsole.ScrollToBottom();
    }

private:
    TConsoleEdit& FConsole;
    bool FFollow;
};

}  // namespace

TConsoleEdit::TConsoleEdit(QWidget* parent) : QPlainTextEdit(parent), FUndo(new TConsoleUndo(*this)) {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::PlaceholderText, QColor(0xA0, 0xA0, 0xA0));
    colours.setColor(QPalette::Text, Qt::white);
    setPalette(colours);
    setFont(ConsoleFont());
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setReadOnly(false);

    // Following is a state that only the user's moves change: the range of a large
    // document grows while its layout catches up, after the addition that made it (and
    // while the view moves to the bottom, laying out the lines it comes to), and the view
    // keeps to the bottom through that too.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this](int, int AMaximum) {
        if (FFollowing) MoveViewTo(AMaximum);
    });
    connect(bar, &QScrollBar::valueChanged, this, [this](int AValue) {
        if (FMovingView) return;
        FFollowing = AValue >= verticalScrollBar()->maximum();
        if (AValue == verticalScrollBar()->minimum()) AskForOlderLines();
    });
}

void TConsoleEdit::Insert(QTextCursor& ACursor, const QString& AText, const QTextCharFormat* AFormat) {
    // Additions are never undone: the user's history is not theirs, and keeping them
    // would hold a large output twice.
    const TConsoleUndo::TAddition addition(*FUndo);
    ACursor.insertText(AText, AFormat ? *AFormat : QTextCharFormat());
}

void TConsoleEdit::setCapacity(qsizetype value) {
    FCapacity = std::max<qsizetype>(0, value);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    KeepWithinCapacity(FOutput ? FOutput->Output.Cursor() : end);
}

QString TConsoleEdit::RemovedNote(qsizetype ACapacity) {
    constexpr qsizetype kMi = qsizetype(1024) * 1024;
    const QString amount = ACapacity >= kMi && ACapacity % kMi == 0 ? QStringLiteral("%1 Mi").arg(ACapacity / kMi)
                                                                       : QString::number(ACapacity);
    return QStringLiteral("[Older output has left the console: it keeps the newest %1 characters.]").arg(amount);
}

QString TConsoleEdit::KeptAboveNote() { return QStringLiteral("[Older lines are kept above: scroll up to show them.]"); }

QTextBlock TConsoleEdit::ContentStart() const {
    const QTextBlock first = document()->firstBlock();
    return ConsoleBlocks::KindOf(first) == ConsoleBlocks::TKind::Notice ? first.next() : first;
}

qsizetype TConsoleEdit::DocumentCharacters() const {
    const QTextDocument& document = *this->document();
    const QTextBlock first = document.firstBlock();
    // The note itself does not count.
    const bool noted = ConsoleBlocks::KindOf(first) == ConsoleBlocks::TKind::Notice;
    return qsizetype(document.characterCount()) - 1 - (noted ? first.length() : 0);
}

qsizetype TConsoleEdit::Characters() const { return DocumentCharacters() + FArchive.Characters(); }

void TConsoleEdit::setViewedCharacters(qsizetype value) {
    FViewedCharacters = std::max<qsizetype>(1, value);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    KeepWithinCapacity(FOutput ? FOutput->Output.Cursor() : end);
}

void TConsoleEdit::KeepWithinCapacity(const QTextCursor& AWriting) {
    ArchiveOldestLines(AWriting);
    qsizetype excess = Characters() - FCapacity;
    if (excess > 0 && !FArchive.IsEmpty()) {
        excess -= FArchive.DropOldest(excess);
        FDropped = true;
    }
    if (excess > 0) RemoveOldestLines(excess, AWriting);
    ShowNotice();
}

void TConsoleEdit::ArchiveOldestLines(const QTextCursor& AWriting) {
    // A little over is let be, so that lines leave in batches, not one at each write; a
    // large excess (lines the user had brought back) leaves a batch at a time.
    const qsizetype over = DocumentCharacters() - FViewedCharacters;
    if (over <= FViewedCharacters / 8) return;
    const qsizetype batch = std::min(over, std::max<qsizetype>(FViewedCharacters / 4, 1));
    // The line being written stays whole. Scrolled up, the user keeps the lines in view
    // and some above them, and the view stays on the same text.
    int limit = ConsoleBlocks::LineStart(AWriting.block()).position();
    QTextBlock top;
    int topOffset = 0;
    if (!FFollowing) {
        top = firstVisibleBlock();
        QTextBlock above = top;
        for (qsizetype kept = 0; above.isValid() && kept < FViewedCharacters / 4; above = above.previous())
            kept += above.length();
        if (!above.isValid()) return;
        limit = std::min(limit, ConsoleBlocks::LineStart(above).position());
        topOffset = verticalScrollBar()->value() - top.firstLineNumber();
    }
    qsizetype moved = 0;
    QTextBlock block = ContentStart();
    for (; block.isValid() && block.position() < limit; block = block.next()) {
        if (moved >= batch && !ConsoleBlocks::ContinuesLine(block)) break;
        FArchive.Add(block);
        moved += block.length();
    }
    if (moved == 0) return;
    CutBelowNote(moved);
    if (top.isValid()) MoveViewTo(top.firstLineNumber() + topOffset);
}

void TConsoleEdit::RemoveOldestLines(qsizetype AChars, const QTextCursor& AWriting) {
    // Whole blocks go, oldest first, up to the one being written to.
    const int writing = AWriting.block().position();
    qsizetype removed = 0;
    for (QTextBlock block = ContentStart(); removed < AChars && block.isValid() && block.position() < writing;
         block = block.next())
        removed += block.length();
    if (removed == 0) return;

    FDropped = true;
    CutBelowNote(removed);
}

void TConsoleEdit::CutBelowNote(qsizetype AChars) {
    const TFollowOutput follow(*this);
    const TConsoleUndo::TAddition addition(*FUndo);
    ShowNotice();
    // The first line that stays keeps its own kind.
    const int start = ContentStart().position();
    const ConsoleBlocks::TKind keptKind = ConsoleBlocks::KindOf(document()->findBlock(start + int(AChars)));
    QTextCursor cut(document());
    cut.setPosition(start);
    cut.setPosition(start + int(AChars), QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    if (ConsoleBlocks::KindOf(cut.block()) != keptKind) cut.setBlockFormat(ConsoleBlocks::FormatOf(keptKind));
}

void TConsoleEdit::ShowNotice() {
    using ConsoleBlocks::TKind;
    QTextDocument& document = *this->document();
    const TNotice notice = !FArchive.IsEmpty() ? TNotice::KeptAbove : FDropped ? TNotice::Removed : TNotice::None;
    const QTextBlock first = document.firstBlock();
    const bool noted = ConsoleBlocks::KindOf(first) == TKind::Notice;
    if (noted ? notice == FNotice : notice == TNotice::None) return;
    FNotice = notice;
    const QString wanted = notice == TNotice::KeptAbove ? KeptAboveNote()
                           : notice == TNotice::Removed ? RemovedNote(FCapacity)
                                                        : QString();
    const TFollowOutput follow(*this);
    const TConsoleUndo::TAddition addition(*FUndo);
    QTextCharFormat muted;
    muted.setForeground(kSuccessColour);
    QTextCursor top(&document);
    if (wanted.isEmpty()) {
        // No more to tell: the note goes, and the line below keeps its own kind.
        const QTextBlock below = first.next();
        const TKind keptKind = below.isValid() ? ConsoleBlocks::KindOf(below) : TKind::Line;
        top.setPosition(below.isValid() ? below.position() : first.position() + first.length() - 1,
                        QTextCursor::KeepAnchor);
        top.removeSelectedText();
        top.setBlockFormat(ConsoleBlocks::FormatOf(keptKind));
        return;
    }
    if (!noted) {
        // The note goes above the first line, which keeps its own kind.
        const TKind firstKind = ConsoleBlocks::KindOf(first);
        top.insertBlock(ConsoleBlocks::FormatOf(firstKind), first.charFormat());
        top.setBlockFormat(ConsoleBlocks::FormatOf(firstKind));
        top.setPosition(0);
        top.setBlockFormat(ConsoleBlocks::FormatOf(TKind::Notice));
    } else {
        top.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    top.insertText(wanted, muted);
}

int TConsoleEdit::Restore(const std::vector<TConsoleArchive::TBlock>& ABlocks) {
    if (ABlocks.empty()) return 0;
    const TConsoleUndo::TAddition addition(*FUndo);
    QTextBlock top = ContentStart();
    if (!top.isValid()) {
        // Nothing below the note (the user took it away): a line for them to go above.
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertBlock(ConsoleBlocks::FormatOf(ConsoleBlocks::TKind::Line), QTextCharFormat());
        top = ContentStart();
    }
    // The blocks' text goes before the first line's in runs of one format, breaks and
    // all: the cursor makes a block of each break, of the first line's kind. Blocks of
    // another kind are marked after.
    const ConsoleBlocks::TKind topKind = ConsoleBlocks::KindOf(top);
    const int firstNumber = top.blockNumber();
    QTextCursor cursor(top);
    cursor.beginEditBlock();
    QString run;
    QTextCharFormat runFormat;
    const auto add = [&](QStringView AText, const QTextCharFormat& AFormat) {
        if (AFormat != runFormat && !run.isEmpty()) {
            cursor.insertText(run, runFormat);
            run.clear();
        }
        runFormat = AFormat;
        run += AText;
    };
    for (const TConsoleArchive::TBlock& block : ABlocks) {
        qsizetype at = 0;
        for (const TConsoleArchive::TBlock::TPiece& piece : block.Pieces) {
            add(QStringView(block.Text).sliced(at, piece.Length), piece.Format);
            at += piece.Length;
        }
        if (at < block.Text.size()) add(QStringView(block.Text).sliced(at), QTextCharFormat());
        run += QChar::ParagraphSeparator;
    }
    if (!run.isEmpty()) cursor.insertText(run, runFormat);
    QTextBlock restored = document()->findBlockByNumber(firstNumber);
    for (const TConsoleArchive::TBlock& block : ABlocks) {
        if (block.Kind != topKind) QTextCursor(restored).setBlockFormat(ConsoleBlocks::FormatOf(block.Kind));
        restored = restored.next();
    }
    if (ConsoleBlocks::KindOf(restored) != topKind) QTextCursor(restored).setBlockFormat(ConsoleBlocks::FormatOf(topKind));
    cursor.endEditBlock();
    ShowNotice();
    return int(ABlocks.size());
}

void TConsoleEdit::ShowOlderLines() {
    FOlderPending = false;
    QScrollBar* bar = verticalScrollBar();
    if (FArchive.IsEmpty() || bar->value() != bar->minimum()) return;
    const int restored = Restore(FArchive.TakeNewest(kOlderLinesPage));
    // The line that was at the top stays in view, the newest of the lines brought back
    // just above it.
    const QTextBlock shown = document()->findBlockByNumber(ContentStart().blockNumber() + restored);
    if (shown.isValid()) bar->setValue(std::max(bar->minimum(), shown.firstLineNumber() - 1));
}

QTextBlock TConsoleEdit::BringBackFrom(qsizetype AIndex) {
    // Many lines take a moment (a second or two for the default capacity).
    constexpr qsizetype kManyLines = qsizetype(1024) * 1024;
    const bool many = FArchive.Characters() > kManyLines;
    if (many) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([many] {
        if (many) QGuiApplication::restoreOverrideCursor();
    });
    const qsizetype kept = std::min(AIndex, FArchive.BlockCount());
    const std::vector<TConsoleArchive::TBlock> blocks = FArchive.TakeFrom(AIndex);
    const qsizetype left = FArchive.BlockCount();
    Restore(blocks);
    QTextBlock block = ContentStart();
    for (qsizetype i = left; i < kept && block.isValid(); ++i) block = block.next();
    return block;
}

void TConsoleEdit::Clear() {
    FArchive.Clear();
    FDropped = false;
    clear();
}

QString TConsoleEdit::TextBetween(int AFrom, int ATo) const {
    const int content = ContentStart().isValid() ? ContentStart().position() : document()->characterCount() - 1;
    if (FArchive.IsEmpty() || AFrom >= content || ATo < content)
        return ConsoleBlocks::PlainText(*document(), AFrom, ATo);
    // The archived lines in place of the note that tells of them; what the note would
    // say of lines gone for good before them.
    QString text = FDropped ? RemovedNote(FCapacity) : QString();
    const QString archived = FArchive.PlainText();
    text += text.isEmpty() ? QStringView(archived).sliced(1) : QStringView(archived);
    return text + ConsoleBlocks::PlainText(*document(), content - 1, ATo);
}

QString TConsoleEdit::PlainText() const { return TextBetween(0, document()->characterCount() - 1); }

QMimeData* TConsoleEdit::createMimeDataFromSelection() const {
    const QTextCursor selection = textCursor();
    auto* data = new QMimeData;
    data->setText(TextBetween(selection.selectionStart(), selection.selectionEnd()));
    return data;
}

bool TConsoleEdit::AtBottom() const { return FFollowing; }

void TConsoleEdit::ScrollToBottom() {
    FFollowing = true;
    MoveViewTo(verticalScrollBar()->maximum());
}

void TConsoleEdit::MoveViewTo(int AValue) {
    const bool moving = std::exchange(FMovingView, true);
    verticalScrollBar()->setValue(AValue);
    FMovingView = moving;
}

bool TConsoleEdit::CanUndo() const { return FUndo->CanUndo(); }

bool TConsoleEdit::CanRedo() const { return FUndo->CanRedo(); }

void TConsoleEdit::Undo() { FUndo->Undo(); }

void TConsoleEdit::Redo() { FUndo->Redo(); }

QMenu* TConsoleEdit::CreateContextMenu(const QPoint& APosition) {
    QMenu* menu = createStandardContextMenu(APosition);
    for (QAction* item : menu->actions()) {
        if (item->objectName() == QLatin1String("edit-undo"))
            ReplaceMenuItem(*menu, item, CanUndo(), [this] { Undo(); });
        else if (item->objectName() == QLatin1String("edit-redo"))
            ReplaceMenuItem(*menu, item, CanRedo(), [this] { Redo(); });
    }
    return menu;
}

void TConsoleEdit::ShowLiveScreen(const QString& ARows, int ACursorRow, int ACursorColumn, bool ACursorVisible) {
    const TFollowOutput follow(*this);
    const TConsoleUndo::TAddition addition(*FUndo);
    ClearLiveScreen();
    const int before = document()->characterCount();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    // The screen starts on a line of its own.
    const bool ownLine = !document()->lastBlock().text().isEmpty();
    if (ownLine) end.insertBlock(ConsoleBlocks::FormatOf(ConsoleBlocks::TKind::Line), QTextCharFormat());
    const QTextBlock first = document()->lastBlock();
    TConsoleOutput screen(end);
    screen.Write(ARows);
    screen.Finish(false);
    if (ACursorVisible && ACursorRow >= 0 && ACursorColumn >= 0) {
        QTextBlock row = first;
        for (int i = 0; i < ACursorRow && row.next().isValid(); ++i) row = row.next();
        QTextCursor cell(row);
        cell.movePosition(QTextCursor::EndOfBlock);
        const int missing = ACursorColumn + 1 - (row.length() - 1);
        if (missing > 0) cell.insertText(QString(missing, u' '), QTextCharFormat());
        cell.setPosition(row.position() + ACursorColumn);
        cell.setPosition(row.position() + ACursorColumn + 1, QTextCursor::KeepAnchor);
        QTextCharFormat inverted;
        inverted.setForeground(Qt::black);
        inverted.setBackground(Qt::white);
        cell.mergeCharFormat(inverted);
    }
    FLiveLength = document()->characterCount() - before;
}

void TConsoleEdit::ClearLiveScreen() {
    if (!FLiveLength) return;
    const TConsoleUndo::TAddition addition(*FUndo);
    const int length = *FLiveLength;
    FLiveLength.reset();
    QTextCursor screen(document());
    screen.movePosition(QTextCursor::End);
    screen.setPosition(std::max(0, screen.position() - length), QTextCursor::KeepAnchor);
    ConsoleBlocks::RemoveSelection(screen);
}

void TConsoleEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    emit resized();
}

bool TConsoleEdit::event(QEvent* event) {
    // Ctrl+letters are the program's while it takes the keys, even where the window has
    // a shortcut for them; so is Esc, which otherwise stops the run.
    if (event->type() == QEvent::ShortcutOverride && FKeysToProgram) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        const bool copy = key->key() == Qt::Key_C && ctrl && (shift || textCursor().hasSelection());
        if (!copy && ((ctrl && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) || key->key() == Qt::Key_Escape)) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

bool TConsoleEdit::TakeKeyForProgram(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const int key = event->key();
    if ((key == Qt::Key_C && ctrl && shift) || (key == Qt::Key_C && ctrl && textCursor().hasSelection()) ||
        (key == Qt::Key_Insert && ctrl)) {
        copy();
        return true;
    }
    if (event->matches(QKeySequence::Paste) || (key == Qt::Key_V && ctrl && shift)) {
        emit pasteForProgram(QGuiApplication::clipboard()->text());
        return true;
    }
    // Keys of the view itself stay: function keys and the modifiers alone.
    if ((key >= Qt::Key_F1 && key <= Qt::Key_F35) || key == Qt::Key_Shift || key == Qt::Key_Control ||
        key == Qt::Key_Alt || key == Qt::Key_Meta)
        return false;
    emit keyForProgram(key, modifiers, event->text());
    event->accept();
    return true;
}

void TConsoleEdit::keyPressEvent(QKeyEvent* event) {
    if (FKeysToProgram && TakeKeyForProgram(event)) return;
    if (event->matches(QKeySequence::Undo)) {
        Undo();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        Redo();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    if (event->matches(QKeySequence::MoveToStartOfDocument) || event->matches(QKeySequence::SelectStartOfDocument)) {
        // The start is the start of everything: the older lines come back (the cursor
        // stands above them, and so ends up at the first).
        if (!FArchive.IsEmpty()) {
            BringBackFrom(0);
            ensureCursorVisible();
        }
        // A view that is only read has no cursor to move: the view goes to the start.
        if (isReadOnly()) verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    } else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp) {
        // Up or Page Up at the top of the document: a page of older lines.
        AskForOlderLines();
    }
}

void TConsoleEdit::wheelEvent(QWheelEvent* event) {
    QPlainTextEdit::wheelEvent(event);
    // A turn upwards with the view at its top already (or with nothing to scroll).
    if (event->angleDelta().y() > 0) AskForOlderLines();
}

void TConsoleEdit::AskForOlderLines() {
    // After the scroll that asked has been handled.
    if (FArchive.IsEmpty() || FOlderPending) return;
    FOlderPending = true;
    QTimer::singleShot(0, this, &TConsoleEdit::ShowOlderLines);
}

void TConsoleEdit::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(CreateContextMenu(event->pos()));
    menu->exec(event->globalPos());
}

TConsoleEdit::TOutputState TConsoleEdit::StartOutput() {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    TOutputState state{TConsoleOutput(cursor), document()->lastBlock().text().isEmpty()};
    if (!state.NeedsLineBreak) WriteOutput(state, u"\n");
    return state;
}

void TConsoleEdit::WriteOutput(TOutputState& AState, QStringView AText) {
    if (AText.isEmpty()) return;
    const TFollowOutput follow(*this);
    const TConsoleUndo::TAddition addition(*FUndo);
    AState.Output.Write(AText);
    KeepWithinCapacity(AState.Output.Cursor());
}

void TConsoleEdit::FinishOutput(TOutputState& AState) {
    const TFollowOutput follow(*this);
    const TConsoleUndo::TAddition addition(*FUndo);
    AState.Output.Finish(AState.NeedsLineBreak);
    KeepWithinCapacity(AState.Output.Cursor());
}

void TConsoleEdit::AddText(const QString& text) {
    ClearLiveScreen();
    TOutputState state = StartOutput();
    WriteOutput(state, text);
    FinishOutput(state);
}

void TConsoleEdit::BeginOutput() {
    FOutput.reset();
    FOutput.emplace(StartOutput());
}

void TConsoleEdit::AppendOutput(const QString& AChunk) {
    ClearLiveScreen();
    if (FOutput) WriteOutput(*FOutput, AChunk);
}

void TConsoleEdit::EndOutput() {
    ClearLiveScreen();
    if (!FOutput) return;
    TOutputState state = std::move(*FOutput);
    FOutput.reset();
    FinishOutput(state);
}

void TConsoleEdit::AddEndLine(const QString& AText, bool ASuccess) {
    ClearLiveScreen();
    const TFollowOutput follow(*this);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const TConsoleUndo::TAddition addition(*FUndo);
    // Plain lines: neither takes over the mark of a long line's block.
    const QTextBlockFormat line = ConsoleBlocks::FormatOf(ConsoleBlocks::TKind::Line);
    if (!document()->lastBlock().text().isEmpty()) cursor.insertBlock(line, QTextCharFormat());
    QTextCharFormat format;
    format.setForeground(ASuccess ? kSuccessColour : kFailureColour);
    Insert(cursor, AText, &format);
    cursor.insertBlock(line, QTextCharFormat());
    KeepWithinCapacity(cursor);
}

void TConsoleEdit::AddNote(const QString& AText) {
    EndOutput();
    AddEndLine(AText, true);
}

