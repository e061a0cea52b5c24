#pragma once
// The rows of an open query, kept compactly: per cell one 64-bit word and a one-byte tag, texts
// as UTF-8 in large blocks. Rows are stored in chunks, so reading 200,000 rows never copies what
// is already read.
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace pd::engine {

// One value as SQLite stores it.
struct Val {
    enum Type : uint8_t { Null, Int, Real, Text };
    Type type = Null;
    qint64 i = 0;
    double r = 0;
    QString s;

    static Val null() { return {}; }
    static Val ofInt(qint64 v) { Val x; x.type = Int; x.i = v; return x; }
    static Val ofReal(double v) { Val x; x.type = Real; x.r = v; return x; }
    static Val ofText(const QString& v) { Val x; x.type = Text; x.s = v; return x; }
};

class RowStore {
public:
    enum Tag : uint8_t { TNull, TInt, TReal, TText, TBigText };

    void reset(int columns) {
        columns_ = columns;
        rows_ = 0;
        chunks_.clear();
        blocks_.clear();
        blockUsed_ = 0;
        blockCap_ = 0;
        big_.clear();
        rowids_.clear();
    }
    int columns() const { return columns_; }
    uint32_t rows() const { return rows_; }

    uint32_t addRow() {
        const uint32_t inChunk = rows_ & (kChunkRows - 1);
        if (inChunk == 0) chunks_.emplace_back();
        Chunk& c = chunks_.back();
        if (inChunk >= c.rows) {
            // The first chunk grows from a few rows (most statements give one or a handful,
            // all day long), the later ones of a long list come whole.
            const uint32_t rows =
                chunks_.size() > 1 ? kChunkRows : std::max(kFirstChunkRows, c.rows * 2);
            const size_t width = size_t(columns_ > 0 ? columns_ : 1);
            const size_t had = size_t(c.rows) * width, n = size_t(rows) * width;
            std::unique_ptr<uint64_t[]> cells(new uint64_t[n]);
            std::unique_ptr<uint8_t[]> tags(new uint8_t[n]);
            if (had) {
                std::memcpy(cells.get(), c.cells.get(), had * sizeof(uint64_t));
                std::memcpy(tags.get(), c.tags.get(), had);
            }
            std::memset(tags.get() + had, TNull, n - had);
            c.cells = std::move(cells);
            c.tags = std::move(tags);
            c.rows = rows;
        }
        rowids_.push_back(0);
        return rows_++;
    }
    // Direct access to one stored row, for reading a statement's row column by column.
    struct RowRef {
        uint64_t* cells;
        uint8_t* tags;
    };
    RowRef rowRef(uint32_t row) {
        Chunk& c = chunks_[row / kChunkRows];
        const size_t base = size_t(row & (kChunkRows - 1)) * size_t(columns_);
        return {c.cells.get() + base, c.tags.get() + base};
    }
    void putInt(RowRef r, int col, int64_t v) {
        r.tags[col] = TInt;
        std::memcpy(r.cells + col, &v, 8);
    }
    void putReal(RowRef r, int col, double v) {
        r.tags[col] = TReal;
        std::memcpy(r.cells + col, &v, 8);
    }
    void putNull(RowRef r, int col) { r.tags[col] = TNull; }
    void putText(RowRef r, int col, const char* utf8, size_t len) {
        if (len == 0) {  // an empty text takes no room
            r.tags[col] = TText;
            r.cells[col] = 0;
            return;
        }
        if (len < kBlockSize / 4 && blockUsed_ + len <= blockCap_) {
            const uint64_t offset = uint64_t(blocks_.size() - 1) * kBlockSize + blockUsed_;
            std::memcpy(blocks_.back().get() + blockUsed_, utf8, len);
            blockUsed_ += len;
            r.tags[col] = TText;
            r.cells[col] = (offset << 24) | uint64_t(len);
            return;
        }
        setTextSlow(r, col, utf8, len);
    }

    void setRowid(uint32_t row, int64_t id) { rowids_[row] = id; }
    int64_t rowid(uint32_t row) const { return rowids_[row]; }

    void setNull(uint32_t row, int col) { tag(row, col) = TNull; }
    void setInt(uint32_t row, int col, int64_t v) {
        tag(row, col) = TInt;
        std::memcpy(&cell(row, col), &v, 8);
    }
    void setReal(uint32_t row, int col, double v) {
        tag(row, col) = TReal;
        std::memcpy(&cell(row, col), &v, 8);
    }
    void setText(uint32_t row, int col, const char* utf8, size_t len) {
        putText(rowRef(row), col, utf8, len);
    }
    void setTextSlow(RowRef r, int col, const char* utf8, size_t len) {
        if (len >= kBlockSize / 4) {
            r.tags[col] = TBigText;
            r.cells[col] = big_.size();
            big_.emplace_back(utf8, len);
            return;
        }
        // The first block is small, each next one twice the last up to kBlockSize: the one-row
        // statements run all day (a counter, a check) do not take and give back a megabyte each.
        size_t cap = blocks_.empty() ? kFirstBlockSize : std::min(kBlockSize, blockCap_ * 2);
        while (cap < len) cap *= 2;  // len < kBlockSize / 4 here
        blocks_.emplace_back(new char[cap]);
        blockCap_ = cap;
        blockUsed_ = 0;
        putText(r, col, utf8, len);
    }

    void set(uint32_t row, int col, const Val& v) {
        switch (v.type) {
        case Val::Null: setNull(row, col); break;
        case Val::Int: setInt(row, col, v.i); break;
        case Val::Real: setReal(row, col, v.r); break;
        case Val::Text: {
            const QByteArray u = v.s.toUtf8();
            setText(row, col, u.constData(), size_t(u.size()));
            break;
        }
        }
    }

    Tag tagAt(uint32_t row, int col) const { return Tag(ctag(row, col)); }
    int64_t intAt(uint32_t row, int col) const {
        int64_t v;
        std::memcpy(&v, &ccell(row, col), 8);
        return v;
    }
    double realAt(uint32_t row, int col) const {
        double v;
        std::memcpy(&v, &ccell(row, col), 8);
        return v;
    }
    QString textAt(uint32_t row, int col) const {
        const uint64_t c = ccell(row, col);
        if (ctag(row, col) == TBigText) {
            const std::string& s = big_[c];
            return QString::fromUtf8(s.data(), qsizetype(s.size()));
        }
        const uint64_t offset = c >> 24, len = c & 0xffffff;
        if (len == 0) return QStringLiteral("");
        return QString::fromUtf8(blocks_[offset / kBlockSize].get() + offset % kBlockSize,
                                 qsizetype(len));
    }
    Val valAt(uint32_t row, int col) const {
        switch (tagAt(row, col)) {
        case TNull: return Val::null();
        case TInt: return Val::ofInt(intAt(row, col));
        case TReal: return Val::ofReal(realAt(row, col));
        default: return Val::ofText(textAt(row, col));
        }
    }

private:
    static constexpr uint32_t kChunkRows = 1024;
    static constexpr uint32_t kFirstChunkRows = 8;
    static constexpr size_t kBlockSize = size_t(1) << 20;  // offsets count in blocks of this size
    static constexpr size_t kFirstBlockSize = size_t(1) << 12;
    struct Chunk {
        std::unique_ptr<uint64_t[]> cells;
        std::unique_ptr<uint8_t[]> tags;
        uint32_t rows = 0;  // room for, at most kChunkRows
    };
    size_t index(uint32_t row, int col) const {
        return size_t(row & (kChunkRows - 1)) * size_t(columns_) + size_t(col);
    }
    uint64_t& cell(uint32_t row, int col) { return chunks_[row / kChunkRows].cells[index(row, col)]; }
    uint8_t& tag(uint32_t row, int col) { return chunks_[row / kChunkRows].tags[index(row, col)]; }
    const uint64_t& ccell(uint32_t row, int col) const {
        return chunks_[row / kChunkRows].cells[index(row, col)];
    }
    uint8_t ctag(uint32_t row, int col) const { return chunks_[row / kChunkRows].tags[index(row, col)]; }

    int columns_ = 0;
    uint32_t rows_ = 0;
    std::vector<Chunk> chunks_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t blockUsed_ = 0;
    size_t blockCap_ = 0;  // of the last block (at most kBlockSize)
    std::vector<std::string> big_;
    std::vector<int64_t> rowids_;
};

}  // namespace pd::engine
