/*
 * Parses JSON text, splitting a large one into pieces that several threads read at once. Cutter
 * first indexes where containers end, then cuts the root into a list of pieces to parse and a tree
 * of nodes that says how they fit together. The threads fill in each piece's document, and
 * assemble walks the tree to build the final value. Whenever a step cannot go on, parse reads the
 * whole text with Qt's parser instead, so results and errors in doubtful cases are that parser's
 * own.
 */
#include "JsonReader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Text of at least this many bytes is tried in pieces. Cutter derives its sizes from it: 4 MiB
// gives pieces of about 1 MiB and cuts up containers above 2 MiB.
std::atomic<qsizetype> g_splitThreshold{qsizetype(4) * 1024 * 1024};
std::atomic<int> g_lastPieceCount{0};

// The characters that matter between strings while a container is skipped.
struct Marks
{
    bool table[256] = {};
    Marks()
    {
        for (const unsigned char c : {'"', '{', '}', '[', ']'})
            table[c] = true;
    }
};
const Marks kMarks;

// The next quote or bracket at or after p, or end. Most of a show's text
// is indentation and names: it is skipped sixteen bytes at a time.
const char *nextMark(const char *p, const char *end)
{
#ifdef __SSE2__
    // '[' and ']' are '{' and '}' without bit 5.
    const __m128i quote = _mm_set1_epi8('"');
    // Setting bit 5 turns '[' (0x5B) into '{' (0x7B) and ']' (0x5D) into '}' (0x7D), so two
    // comparisons find four brackets. The quote is compared with the unchanged bytes, since 0x02
    // would otherwise become 0x22 and match.
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i bit5 = _mm_set1_epi8(0x20);
    // A full block must remain, or the load would read past end; the last bytes go through the
    // table loop below.
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i folded = _mm_or_si128(bytes, bit5);
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, quote),
                                          _mm_or_si128(_mm_cmpeq_epi8(folded, open), _mm_cmpeq_epi8(folded, close)));
        const int mask = _mm_movemask_epi8(hits);
        // Bit 0 of the mask stands for the first byte, so the count of trailing zeros is the
        // offset of the first hit. That count is undefined for 0, hence the test.
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    while (p < end && !kMarks.table[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

// A run of text read on its own: the slice itself, or the slice put between
// brackets (a run of array elements), or text built here (small members).
struct Piece
{
    // Points into the caller's text, which has to stay alive and unchanged until the piece is
    // read.
    const char *begin = nullptr;
    qsizetype size = 0;
    char open = 0;
    char close = 0;
    QByteArray built;
    QJsonDocument document;
    bool ok = false;

    void read()
    {
        QByteArray text;
        if (!built.isNull()) {
            text = built;
        } else if (open != 0) {
            text.reserve(size + 2);
            text.append(open).append(begin, size).append(close);
        } else {
            // Wraps the slice without copying it.
            text = QByteArray::fromRawData(begin, size);
        }
        QJsonParseError error;
        document = QJsonDocument::fromJson(text, &error);
        ok = error.error == QJsonParseError::NoError;
    }
};

// One container of the cut text. It names pieces and other nodes by index, because both vectors
// grow during cutting and would leave pointers dangling.
struct Node
{
    enum Kind { Whole, Object, Array };
    Kind kind = Whole;
    int piece = -1; // Whole: the container read alone
    // Object: pieces holding the small members, then the big members.
    std::vector<int> restPieces;
    std::vector<std::pair<QString, int>> members;
    // Array: in order, runs of elements (piece >= 0) or one big element.
    std::vector<std::pair<int, int>> items; // (piece, node), one of them -1
};

// Splits one text into pieces and nodes. indexContainers has to succeed before cut is called: it
// bounds the nesting that cut recurses into and fills the spans that valueEnd looks up.
class Cutter
{
public:
    // The lower bounds of 4 and 8 bytes keep the sizes above zero for tiny thresholds.
    Cutter(const char *end, qsizetype threshold)
        : m_end(end), m_piece(std::max<qsizetype>(threshold / 4, 4)), m_split(std::max<qsizetype>(threshold / 2, 8))
    {
    }

    std::vector<Piece> pieces;
    std::vector<Node> nodes;

    static const char *skipSpace(const char *p, const char *end)
    {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
        return p;
    }

    // p is on the opening quote; past the closing one, or null.
    const char *stringEnd(const char *p) const
    {
        ++p;
        for (;;) {
            const auto *quote = static_cast<const char *>(std::memchr(p, '"', size_t(m_end - p)));
            if (!quote)
                return nullptr;
            // Counts the backslashes right before the quote. An odd number escapes it, as in \"
            // with one; an even number, as in \\" with two, is escaped backslashes followed by a
            // real closing quote.
            const char *back = quote;
            while (back > p && back[-1] == '\\')
                --back;
            if ((quote - back) % 2 == 0)
                return quote + 1;
            p = quote + 1;
        }
    }

    // One pass over the text finds where each container of the upper
    // levels ends, so cutting does not scan the text once per level. False
    // when the brackets do not balance, or nest deeper than the parser
    // reads: the text is then read whole, and the parser's error stands.
    // Cutting and assembling recurse no deeper than this pass allows.
    bool indexContainers(const char *p)
    {
        // Indexes into m_spans of the containers still open, innermost last. A span is added at
        // its opening bracket, so m_spans stays sorted by start, which the binary search in
        // valueEnd needs.
        std::vector<size_t> open;
        int depth = 0;
        for (;;) {
            p = nextMark(p, m_end);
            if (p == m_end)
                return depth == 0;
            switch (*p) {
            case '"':
                p = stringEnd(p);
                if (!p)
                    return false;
                // p is already past the closing quote; leaving the switch by break would skip one
                // more character.
                continue;
            case '{':
            case '[':
                if (depth < kIndexedDepth) {
                    m_spans.push_back({p, nullptr});
                    open.push_back(m_spans.size() - 1);
                }
                if (++depth > JsonReader::NestingLimit)
                    return false;
                break;
            default:
                if (--depth < 0)
                    return false;
                // After the decrement, depth is what it was when this container opened, so the
                // test matches the one at the opening. A container opened at depth 5 was indexed
                // and is popped here; one opened at depth 6 was not and leaves the stack alone.
                if (depth < kIndexedDepth) {
                    m_spans[open.back()].second = p + 1;
                    open.pop_back();
                }
                break;
            }
            ++p;
        }
    }

    // Past the end of the value starting at p, or null. Containers are
    // matched by nesting only: what they hold is checked when read.
    const char *valueEnd(const char *p) const
    {
        if (p >= m_end)
            return nullptr;
        if (*p == '"')
            return stringEnd(p);
        if (*p == '{' || *p == '[') {
            // Containers of the upper levels are looked up by their start; deeper ones are not in
            // the index and are scanned to their end below.
            const auto span = std::lower_bound(m_spans.begin(), m_spans.end(), p,
                                               [](const std::pair<const char *, const char *> &s, const char *at) {
                                                   return s.first < at;
                                               });
            if (span != m_spans.end() && span->first == p)
                return span->second;
            int depth = 0;
            while (p < m_end) {
                p = nextMark(p, m_end);
                if (p == m_end)
                    return nullptr;
                switch (*p) {
                case '"':
                    p = stringEnd(p);
                    if (!p)
                        return nullptr;
                    continue;
                case '{':
                case '[':
                    ++depth;
                    break;
                default:
                    if (--depth == 0)
                        return p + 1;
                    break;
                }
                ++p;
            }
            return nullptr;
        }
        // A missing value gives p itself. cutArray refuses that, while cutObject copies the member
        // as it is, so {"a":} fails when its piece is parsed.
        while (p < m_end && !std::strchr(",}] \t\r\n", *p))
            ++p;
        return p;
    }

    static bool isContainer(const char *p) { return *p == '{' || *p == '['; }

    // A key that reads the same as raw text: printable ASCII, no escape.
    static bool plainKey(const char *begin, const char *end)
    {
        // Bytes above 0x7e fail whether char is signed or not: as negative values they are below
        // 0x20.
        for (const char *p = begin; p < end; ++p) {
            if (*p < 0x20 || *p > 0x7e || *p == '\\')
                return false;
        }
        return true;
    }

    int addPiece(const char *begin, qsizetype size, char open = 0, char close = 0)
    {
        Piece piece;
        piece.begin = begin;
        piece.size = size;
        piece.open = open;
        piece.close = close;
        pieces.push_back(std::move(piece));
        return int(pieces.size()) - 1;
    }

    // The node of the container [begin, end); -1 when the text is not understood.
    int cut(const char *begin, const char *end)
    {
        // A container between the piece size and this limit is read alone but not cut further.
        // With the 4 MiB threshold, one of 1.5 MiB becomes a single piece and one of 3 MiB is
        // divided.
        if (end - begin <= m_split) {
            Node node;
            node.piece = addPiece(begin, end - begin);
            nodes.push_back(std::move(node));
            return int(nodes.size()) - 1;
        }
        return *begin == '{' ? cutObject(begin, end) : cutArray(begin, end);
    }

private:
    int cutObject(const char *begin, const char *end)
    {
        // The node stays local until its members are cut, since the recursion adds to nodes and
        // could move an element already stored there.
        Node node;
        node.kind = Node::Object;
        QByteArray rest;
        const auto flushRest = [&] {
            if (rest.isEmpty())
                return;
            // rest got its opening brace with its first member, so this completes an object of its
            // own, such as {"a":1,"b":2}.
            rest.append('}');
            Piece piece;
            piece.built = rest;
            pieces.push_back(std::move(piece));
            node.restPieces.push_back(int(pieces.size()) - 1);
            rest.clear();
        };
        const char *p = skipSpace(begin + 1, end);
        // An empty container has no first key for the loop to start on. Inside the loop, a closing
        // brace after a comma is refused, so {"a":1,} goes to the parser whole.
        if (p < end && *p == '}')
            return cutWhole(begin, end);
        for (;;) {
            if (p >= end || *p != '"')
                return -1;
            const char *keyEnd = stringEnd(p);
            if (!keyEnd || keyEnd > end)
                return -1;
            const char *memberBegin = p;
            p = skipSpace(keyEnd, end);
            if (p >= end || *p != ':')
                return -1;
            const char *value = skipSpace(p + 1, end);
            const char *valueStop = valueEnd(value);
            if (!valueStop || valueStop > end)
                return -1;
            // The key of a big member is taken over as raw text, so it must need no decoding. With
            // any other key the member goes into rest, where the parser decodes it, however large
            // the value is.
            if (isContainer(value) && valueStop - value > m_piece && plainKey(memberBegin + 1, keyEnd - 1)) {
                const int child = cut(value, valueStop);
                if (child < 0)
                    return -1;
                node.members.emplace_back(QString::fromLatin1(memberBegin + 1, keyEnd - 1 - (memberBegin + 1)), child);
            } else {
                rest.append(rest.isEmpty() ? '{' : ',');
                rest.append(memberBegin, valueStop - memberBegin);
                if (rest.size() > m_piece)
                    flushRest();
            }
            p = skipSpace(valueStop, end);
            if (p < end && *p == ',') {
                p = skipSpace(p + 1, end);
                continue;
            }
            // The member list has to end exactly on the container's last character, and with the
            // right kind of bracket, which the matching by nesting did not check.
            if (p != end - 1 || *p != '}')
                return -1;
            break;
        }
        flushRest();
        nodes.push_back(std::move(node));
        return int(nodes.size()) - 1;
    }

    int cutArray(const char *begin, const char *end)
    {
        Node node;
        node.kind = Node::Array;
        // The current run of small elements as a range of the original text, commas and spaces
        // between them included. Only the outer brackets are missing, and Piece::read adds them.
        const char *runBegin = nullptr;
        const char *runEnd = nullptr;
        const auto flushRun = [&] {
            if (!runBegin)
                return;
            node.items.emplace_back(addPiece(runBegin, runEnd - runBegin, '[', ']'), -1);
            runBegin = runEnd = nullptr;
        };
        const char *p = skipSpace(begin + 1, end);
        if (p < end && *p == ']')
            return cutWhole(begin, end);
        for (;;) {
            const char *valueStop = valueEnd(p);
            if (!valueStop || valueStop > end || valueStop == p)
                return -1;
            if (isContainer(p) && valueStop - p > m_piece) {
                // Closing the run first keeps the elements in order: [1, 2, BIG, 3] becomes the
                // run 1, 2, then the node of BIG, then the run 3.
                flushRun();
                const int child = cut(p, valueStop);
                if (child < 0)
                    return -1;
                node.items.emplace_back(-1, child);
            } else {
                if (!runBegin)
                    runBegin = p;
                runEnd = valueStop;
                if (runEnd - runBegin > m_piece)
                    flushRun();
            }
            p = skipSpace(valueStop, end);
            if (p < end && *p == ',') {
                p = skipSpace(p + 1, end);
                continue;
            }
            if (p != end - 1 || *p != ']')
                return -1;
            break;
        }
        flushRun();
        nodes.push_back(std::move(node));
        return int(nodes.size()) - 1;
    }

    int cutWhole(const char *begin, const char *end)
    {
        Node node;
        node.piece = addPiece(begin, end - begin);
        nodes.push_back(std::move(node));
        return int(nodes.size()) - 1;
    }

    // Levels of nesting that indexContainers records; this limits the size of m_spans, not how
    // deep a cut may go.
    static constexpr int kIndexedDepth = 6;
    const char *m_end;
    qsizetype m_piece;
    qsizetype m_split;
    std::vector<std::pair<const char *, const char *>> m_spans;
};

// Puts the pieces back together; false when two pieces hold the same key,
// whose reading as one text is left to the parser's own rules.
bool assemble(const Cutter &cutter, int index, QJsonValue *value)
{
    const Node &node = cutter.nodes[size_t(index)];
    switch (node.kind) {
    case Node::Whole: {
        const QJsonDocument &document = cutter.pieces[size_t(node.piece)].document;
        *value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        return true;
    }
    case Node::Object: {
        QJsonObject object;
        for (const int piece : node.restPieces) {
            const QJsonObject part = cutter.pieces[size_t(piece)].document.object();
            for (auto it = part.constBegin(); it != part.constEnd(); ++it) {
                // Repeated keys inside one piece were already settled by the parser. Across
                // pieces, giving up here makes parse read the whole text.
                if (object.contains(it.key()))
                    return false;
                object.insert(it.key(), it.value());
            }
        }
        for (const auto &[key, child] : node.members) {
            if (object.contains(key))
                return false;
            QJsonValue member;
            if (!assemble(cutter, child, &member))
                return false;
            object.insert(key, member);
        }
        *value = object;
        return true;
    }
    case Node::Array: {
        QJsonArray array;
        for (const auto &[piece, child] : node.items) {
            if (piece >= 0) {
                // The run's array exists only because of the added brackets, so its elements are
                // appended one by one rather than as a nested array.
                const QJsonArray run = cutter.pieces[size_t(piece)].document.array();
                for (const QJsonValue &element : run)
                    array.append(element);
            } else {
                QJsonValue element;
                if (!assemble(cutter, child, &element))
                    return false;
                array.append(element);
            }
        }
        *value = array;
        return true;
    }
    }
    return false;
}

// On false, result is left untouched and the caller has to parse the text itself.
bool parseInPieces(const QByteArray &text, QJsonDocument *result)
{
    const char *begin = text.constData();
    const char *end = begin + text.size();
    const char *root = Cutter::skipSpace(begin, end);
    if (root == end || !Cutter::isContainer(root))
        return false;
    Cutter cutter(end, g_splitThreshold.load());
    if (!cutter.indexContainers(root))
        return false;
    const char *rootEnd = cutter.valueEnd(root);
    // Only white space may follow the root. The index alone would accept {}{}, whose brackets
    // balance.
    if (!rootEnd || Cutter::skipSpace(rootEnd, end) != end)
        return false;
    const int top = cutter.cut(root, rootEnd);
    // A single piece would gain nothing over a plain parse.
    if (top < 0 || cutter.pieces.size() < 2)
        return false;

    std::atomic<size_t> next{0};
    // The atomic counter hands each index to one thread, and read changes only its own piece. The
    // vector no longer grows at this point, so no lock is needed.
    const auto work = [&] {
        for (size_t i = next++; i < cutter.pieces.size(); i = next++)
            cutter.pieces[i].read();
    };
    // Half the cores: the start-up show is read while the GUI thread builds
    // the window, which more readers only slow down.
    const size_t threads = std::min<size_t>({std::max(2u, std::thread::hardware_concurrency() / 2), 8, cutter.pieces.size()});
    // The calling thread works too, so one helper fewer is started. With 16 cores and enough
    // pieces that makes 8 readers, 7 of them helpers; an unknown core count, reported as 0, gives
    // 2.
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (size_t i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    work();
    // The helpers use locals of this function by reference, and the pieces' results may be looked
    // at only after they have finished.
    for (std::thread &helper : helpers)
        helper.join();
    for (const Piece &piece : cutter.pieces) {
        // An error found in a piece has an offset within that piece. Parsing the whole text again
        // gives one that fits the caller's text.
        if (!piece.ok)
            return false;
    }
    QJsonValue value;
    if (!assemble(cutter, top, &value))
        return false;
    *result = value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
    g_lastPieceCount.store(int(cutter.pieces.size()));
    return true;
}

} // namespace

namespace JsonReader {

QJsonDocument parse(const QByteArray &text, QJsonParseError *error)
{
    if (text.size() >= g_splitThreshold.load()) {
        QJsonDocument document;
        if (parseInPieces(text, &document)) {
            if (error) {
                // The parser reported into each piece's own error, so the caller's has to be set
                // here.
                error->error = QJsonParseError::NoError;
                error->offset = 0;
            }
            return document;
        }
    }
    g_lastPieceCount.store(1);
    return QJsonDocument::fromJson(text, error);
}

int lastPieceCount()
{
    return g_lastPieceCount.load();
}

qsizetype splitThreshold()
{
    return g_splitThreshold.load();
}

void setSplitThreshold(qsizetype bytes)
{
    // A negative size counts as 0, with which every text is first tried in pieces.
    g_splitThreshold.store(std::max<qsizetype>(bytes, 0));
}

} // namespace JsonReader
