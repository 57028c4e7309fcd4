#pragma once

#include "app/ConsoleOutput.h"

#include <QHash>
#include <QString>
#include <QTextCharFormat>

#include <deque>
#include <optional>
#include <vector>

// The console's older lines, kept outside its document: the text of each block with
// its kind and the formats of its pieces, oldest first, in pieces ("chunks") of a few
// ten thousand characters. A document lays out, indexes and now and then copies all the
// text it holds; here a line costs its characters and a few bytes, and lines can go
// back into the document as they were.
class TConsoleArchive {
public:
    // One block on its way in or out.
    struct TBlock {
        ConsoleBlocks::TKind Kind = ConsoleBlocks::TKind::Line;
        QString Text;
        struct TPiece {
            int Length = 0;
            QTextCharFormat Format;
        };
        std::vector<TPiece> Pieces;  // together as long as Text
    };

    // Takes ABlock's text, kind and formats at the newest end.
    void Add(const QTextBlock& ABlock);

    // Takes the newest blocks out, oldest of them first: whole lines of at least AChars
    // characters (fewer when the archive holds less).
    std::vector<TBlock> TakeNewest(qsizetype AChars);
    // Takes out the newest blocks down to block AIndex (counted from the oldest kept).
    std::vector<TBlock> TakeFrom(qsizetype AIndex);
    // Drops the oldest whole lines of at least AChars characters; the characters dropped.
    qsizetype DropOldest(qsizetype AChars);
    void Clear();

    bool IsEmpty() const { return FBlocks == 0; }
    // Characters held, each block's break counted as one (as a document counts them).
    qsizetype Characters() const { return FCharacters; }
    qsizetype BlockCount() const { return FBlocks; }

    // The text as the user reads it: each line starts with a line feed (the archive
    // follows a line above it), and a line held in several blocks comes out whole.
    QString PlainText() const;

    // Where a text occurs first (last) within one block: the block's index from the
    // oldest, and the place in its text. Matches do not cross blocks, as in the document.
    struct TMatch {
        qsizetype Block = 0;
        qsizetype At = 0;
    };
    std::optional<TMatch> FindFirst(const QString& ANeedle, Qt::CaseSensitivity ACase) const;
    std::optional<TMatch> FindLast(const QString& ANeedle, Qt::CaseSensitivity ACase) const;

    // The chunks, for a reader that keeps something per chunk: each chunk's text (every
    // block followed by a paragraph separator) and a stamp that changes whenever that
    // text does, never used by another chunk.
    qsizetype ChunkCount() const { return qsizetype(FChunks.size()); }
    QStringView ChunkText(qsizetype AChunk) const;
    quint64 ChunkStamp(qsizetype AChunk) const { return FChunks[std::size_t(AChunk)].Stamp; }

    // A chunk takes blocks until its text reaches this size.
    static constexpr qsizetype kChunkChars = 64 * 1024;

private:
    struct TRun {
        quint32 Length;
        quint32 Format;
    };
    struct TEntry {
        quint32 End;      // in the chunk's text, after the block's separator
        quint32 RunsEnd;  // in the chunk's runs
        ConsoleBlocks::TKind Kind;
    };
    struct TChunk {
        QString Text;
        std::vector<TEntry> Entries;
        std::vector<TRun> Runs;
        std::size_t First = 0;  // entries before it were dropped
        quint64 Stamp = 0;
        qsizetype TextStart() const { return First == 0 ? 0 : Entries[First - 1].End; }
        std::size_t Count() const { return Entries.size() - First; }
    };

    quint32 FormatIndex(int ADocumentIndex, const QTextCharFormat& AFormat);
    TBlock TakeLast();
    void Touch(TChunk& AChunk) { AChunk.Stamp = ++FLastStamp; }
    qsizetype FirstIndexOf(std::size_t AChunk) const;
    std::optional<TMatch> MatchIn(std::size_t AChunk, qsizetype AAt) const;

    std::deque<TChunk> FChunks;
    std::vector<QTextCharFormat> FFormats;
    QHash<int, quint32> FFormatOfDocumentIndex;
    qsizetype FCharacters = 0;
    qsizetype FBlocks = 0;
    quint64 FLastStamp = 0;
};
