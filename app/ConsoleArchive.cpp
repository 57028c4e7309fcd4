#include "app/ConsoleArchive.h"

#include <QTextBlock>
#include <QTextFragment>

#include <algorithm>

namespace {
constexpr QChar kSeparator = QChar::ParagraphSeparator;
}

quint32 TConsoleArchive::FormatIndex(int ADocumentIndex, const QTextCharFormat& AFormat) {
    // The document's own number finds a format at once; the comparison makes sure the
    // number still means it (a cleared document numbers its formats anew).
    const auto known = FFormatOfDocumentIndex.constFind(ADocumentIndex);
    if (known != FFormatOfDocumentIndex.cend() && FFormats[*known] == AFormat) return *known;
    const auto same = std::find(FFormats.begin(), FFormats.end(), AFormat);
    const quint32 index = quint32(same - FFormats.begin());
    if (same == FFormats.end()) FFormats.push_back(AFormat);
    FFormatOfDocumentIndex.insert(ADocumentIndex, index);
    return index;
}

void TConsoleArchive::Add(const QTextBlock& ABlock) {
    if (FChunks.empty() || FChunks.back().Text.size() >= kChunkChars) {
        FChunks.emplace_back();
        FChunks.back().Text.reserve(kChunkChars + ConsoleBlocks::kMaxBlockChars + 1);
    }
    TChunk& chunk = FChunks.back();
    const QString text = ABlock.text();
    chunk.Text += text;
    chunk.Text += kSeparator;
    const std::size_t blockRuns = chunk.Runs.size();
    for (auto piece = ABlock.begin(); !piece.atEnd(); ++piece) {
        const QTextFragment fragment = piece.fragment();
        if (!fragment.isValid() || fragment.length() == 0) continue;
        const quint32 format = FormatIndex(fragment.charFormatIndex(), fragment.charFormat());
        if (chunk.Runs.size() > blockRuns && chunk.Runs.back().Format == format)
            chunk.Runs.back().Length += quint32(fragment.length());
        else
            chunk.Runs.push_back({quint32(fragment.length()), format});
    }
    chunk.Entries.push_back({quint32(chunk.Text.size()), quint32(chunk.Runs.size()), ConsoleBlocks::KindOf(ABlock)});
    Touch(chunk);
    FCharacters += text.size() + 1;
    ++FBlocks;
}

TConsoleArchive::TBlock TConsoleArchive::TakeLast() {
    TChunk& chunk = FChunks.back();
    const TEntry entry = chunk.Entries.back();
    chunk.Entries.pop_back();
    const quint32 start = chunk.Entries.empty() ? 0 : chunk.Entries.back().End;
    const quint32 runsStart = chunk.Entries.empty() ? 0 : chunk.Entries.back().RunsEnd;
    TBlock block;
    block.Kind = entry.Kind;
    block.Text = chunk.Text.mid(start, entry.End - 1 - start);
    for (quint32 run = runsStart; run < entry.RunsEnd; ++run)
        block.Pieces.push_back({int(chunk.Runs[run].Length), FFormats[chunk.Runs[run].Format]});
    FCharacters -= entry.End - start;
    --FBlocks;
    if (chunk.Entries.size() == chunk.First) {
        FChunks.pop_back();
    } else {
        chunk.Text.truncate(start);
        chunk.Runs.resize(runsStart);
        Touch(chunk);
    }
    return block;
}

std::vector<TConsoleArchive::TBlock> TConsoleArchive::TakeNewest(qsizetype AChars) {
    std::vector<TBlock> taken;
    qsizetype characters = 0;
    // Down to the start of a line: a line goes back whole.
    while (!IsEmpty() && (characters < AChars || taken.back().Kind == ConsoleBlocks::TKind::Continuation)) {
        taken.push_back(TakeLast());
        characters += taken.back().Text.size() + 1;
    }
    std::reverse(taken.begin(), taken.end());
    return taken;
}

std::vector<TConsoleArchive::TBlock> TConsoleArchive::TakeFrom(qsizetype AIndex) {
    std::vector<TBlock> taken;
    while (!IsEmpty() && (FBlocks > AIndex || taken.back().Kind == ConsoleBlocks::TKind::Continuation))
        taken.push_back(TakeLast());
    std::reverse(taken.begin(), taken.end());
    return taken;
}

qsizetype TConsoleArchive::DropOldest(qsizetype AChars) {
    qsizetype dropped = 0;
    // Whole lines: the blocks that go on with a dropped line go with it.
    while (!IsEmpty()) {
        TChunk& chunk = FChunks.front();
        const TEntry& entry = chunk.Entries[chunk.First];
        if (dropped >= AChars && entry.Kind != ConsoleBlocks::TKind::Continuation) break;
        const qsizetype length = entry.End - chunk.TextStart();
        dropped += length;
        FCharacters -= length;
        --FBlocks;
        if (++chunk.First == chunk.Entries.size())
            FChunks.pop_front();
        else
            Touch(chunk);
    }
    return dropped;
}

void TConsoleArchive::Clear() {
    FChunks.clear();
    FFormats.clear();
    FFormatOfDocumentIndex.clear();
    FCharacters = 0;
    FBlocks = 0;
}

QString TConsoleArchive::PlainText() const {
    QString text;
    text.reserve(FCharacters);
    bool first = true;
    for (const TChunk& chunk : FChunks) {
        for (std::size_t i = chunk.First; i < chunk.Entries.size(); ++i) {
            const qsizetype start = i == 0 ? 0 : chunk.Entries[i - 1].End;
            if (first || chunk.Entries[i].Kind != ConsoleBlocks::TKind::Continuation) text += u'\n';
            text += QStringView(chunk.Text).sliced(start, chunk.Entries[i].End - 1 - start);
            first = false;
        }
    }
    ConsoleBlocks::ToPlainCharacters(text);
    return text;
}

QStringView TConsoleArchive::ChunkText(qsizetype AChunk) const {
    const TChunk& chunk = FChunks[std::size_t(AChunk)];
    return QStringView(chunk.Text).sliced(chunk.TextStart());
}

qsizetype TConsoleArchive::FirstIndexOf(std::size_t AChunk) const {
    qsizetype index = 0;
    for (std::size_t c = 0; c < AChunk; ++c) index += qsizetype(FChunks[c].Count());
    return index;
}

std::optional<TConsoleArchive::TMatch> TConsoleArchive::MatchIn(std::size_t AChunk, qsizetype AAt) const {
    const TChunk& chunk = FChunks[AChunk];
    if (AAt < chunk.TextStart()) return std::nullopt;
    const auto first = chunk.Entries.begin() + qsizetype(chunk.First);
    const auto entry = std::upper_bound(first, chunk.Entries.end(), quint32(AAt),
                                        [](quint32 AOffset, const TEntry& AEntry) { return AOffset < AEntry.End; });
    if (entry == chunk.Entries.end()) return std::nullopt;
    const qsizetype start = entry == chunk.Entries.begin() ? 0 : (entry - 1)->End;
    return TMatch{FirstIndexOf(AChunk) + (entry - first), AAt - start};
}

std::optional<TConsoleArchive::TMatch> TConsoleArchive::FindFirst(const QString& ANeedle,
                                                                   Qt::CaseSensitivity ACase) const {
    if (ANeedle.isEmpty()) return std::nullopt;
    for (std::size_t c = 0; c < FChunks.size(); ++c) {
        const qsizetype at = FChunks[c].Text.indexOf(ANeedle, FChunks[c].TextStart(), ACase);
        if (at >= 0) return MatchIn(c, at);
    }
    return std::nullopt;
}

std::optional<TConsoleArchive::TMatch> TConsoleArchive::FindLast(const QString& ANeedle,
                                                                  Qt::CaseSensitivity ACase) const {
    if (ANeedle.isEmpty()) return std::nullopt;
    for (std::size_t c = FChunks.size(); c-- > 0;) {
        const qsizetype at = FChunks[c].Text.lastIndexOf(ANeedle, -1, ACase);
        if (at >= FChunks[c].TextStart()) return MatchIn(c, at);
    }
    return std::nullopt;
}
