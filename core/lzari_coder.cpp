#include "core/lzari_coder.h"

#include "core/lzari_constants.h"
#include "core/lzari_match_finders.h"
#include "platform/request_memory.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

// Named rather than anonymous: the coder's workspace holds these types.
namespace lzari_detail {

// The fixed position model: weight 10000 / (i + 200) for position i - 1.
constexpr std::array<std::uint32_t, N + 1> makePositionCum()
{
    std::array<std::uint32_t, N + 1> cum{};
    cum[N] = 0;
    for (int i = N; i >= 1; --i)
        cum[i - 1] = cum[i] + 10000 / (i + 200);
    return cum;
}
constexpr std::array<std::uint32_t, N + 1> PositionCum = makePositionCum();
static_assert(PositionCum[0] < Q1, "the position model must fit the coder's precision");

// Smallest index s in 1..last with table[s] <= x, for a table that does not
// increase and ends in 0 (so there always is one). Branch-free halving: the
// comparisons depend on coded data and would mispredict half the time.
int firstAtMost(const std::uint32_t *table, int last, std::uint32_t x)
{
    int lo = 1;
    int n = last;
    while (n > 1) {
        const int half = n / 2;
        lo = table[lo + half - 1] > x ? lo + half : lo;
        n -= half;
    }
    return lo + (table[lo] > x ? 1 : 0);
}

// Adaptive frequency model of the 314 characters (literals and match lengths).
struct CharModel {
    std::array<int, CharCount> charToSym{};
    std::array<int, CharCount + 1> symToChar{};
    std::array<std::uint32_t, CharCount + 1> freq{};
    std::array<std::uint32_t, CharCount + 1> cum{};

    void start()
    {
        cum[CharCount] = 0;
        for (int sym = CharCount; sym >= 1; --sym) {
            const int ch = sym - 1;
            charToSym[ch] = sym;
            symToChar[sym] = ch;
            freq[sym] = 1;
            cum[sym - 1] = cum[sym] + freq[sym];
        }
        freq[0] = 0; // sentinel: differs from every live frequency
    }

    void update(int sym)
    {
        if (cum[0] >= MaxCum) {
            std::uint32_t c = 0;
            for (int i = CharCount; i > 0; --i) {
                cum[i] = c;
                c += (freq[i] = (freq[i] + 1) >> 1);
            }
            cum[0] = c;
        }
        // Frequencies never increase with the symbol number (the update below
        // keeps it so), so the lowest symbol sharing sym's frequency is found by
        // bisection rather than by walking down one by one.
        int i = sym;
        if (freq[i - 1] == freq[i]) {
            int lo = 1, hi = sym;
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (freq[mid] == freq[sym])
                    hi = mid;
                else
                    lo = mid + 1;
            }
            i = lo;
        }
        if (i < sym) {
            const int chI = symToChar[i];
            const int chSym = symToChar[sym];
            symToChar[i] = chSym;
            symToChar[sym] = chI;
            charToSym[chI] = sym;
            charToSym[chSym] = i;
        }
        ++freq[i];
        incrementBelow(i);
    }

    // Smallest symbol s in 1..CharCount with cum[s] <= x.
    int find(std::uint32_t x) const { return firstAtMost(cum.data(), CharCount, x); }

private:
    // cum[0..i-1] += 1, four at a time: this runs once per coded character.
    void incrementBelow(int i)
    {
        using Lanes = std::uint32_t __attribute__((vector_size(16)));
        int k = 0;
        for (; k + 4 <= i; k += 4) {
            Lanes v;
            std::memcpy(&v, &cum[std::size_t(k)], sizeof v);
            v += 1;
            std::memcpy(&cum[std::size_t(k)], &v, sizeof v);
        }
        for (; k < i; ++k)
            ++cum[std::size_t(k)];
    }
};

// Position p - 1 for the smallest p in 1..N with PositionCum[p] <= x.
int searchPosition(std::uint32_t x) { return firstAtMost(PositionCum.data(), N, x) - 1; }

// The same answer looked up: every x below PositionCum[1] has its own entry
// (about 30,000 of them), and every x from there on is position 0. The
// search's twelve dependent steps ran once per coded match.
struct PositionTable {
    std::array<std::uint16_t, PositionCum[1]> position{};
    PositionTable()
    {
        for (std::uint32_t x = 0; x < PositionCum[1]; ++x)
            position[x] = std::uint16_t(searchPosition(x));
    }
};

int findPosition(std::uint32_t x)
{
    static const PositionTable table;
    return x < PositionCum[1] ? table.position[x] : 0;
}

// What the output of the compression under way on this thread takes of its
// request's memory; null outside compress().
thread_local platform::ResultMeasure *t_outputMeasure = nullptr;

// Thrown when the output would not fit into the request's memory.
struct OutputRefused {};

// Makes room for more output before the vector grows by itself, counting
// the old block and the new one while the bytes move over.
void growOutput(std::vector<std::uint8_t> &out)
{
    const std::size_t wanted = std::max<std::size_t>(out.capacity() * 2, 4096);
    if (t_outputMeasure) {
        const int64_t beside = t_outputMeasure->bytes() - int64_t(out.capacity());
        if (!t_outputMeasure->grow(beside + int64_t(out.capacity() + wanted)))
            throw OutputRefused{};
        out.reserve(wanted);
        t_outputMeasure->grow(beside + int64_t(wanted));
    } else {
        out.reserve(wanted);
    }
}

// One more byte of output.
inline void putByte(std::vector<std::uint8_t> &out, std::uint8_t byte)
{
    if (out.size() == out.capacity()) [[unlikely]]
        growOutput(out);
    out.push_back(byte);
}

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t> &out) : out_(out) {}

    void put(bool bit)
    {
        bits_ = bits_ << 1 | std::uint32_t(bit);
        if (++count_ == 8) {
            putByte(out_, std::uint8_t(bits_));
            bits_ = 0;
            count_ = 0;
        }
    }

    // The low `n` bits of `value` (n at most 24), the highest first.
    void putBits(std::uint32_t value, int n)
    {
        bits_ = bits_ << n | value;
        count_ += n;
        while (count_ >= 8) {
            count_ -= 8;
            putByte(out_, std::uint8_t(bits_ >> count_));
        }
    }

    // `n` copies of `bit`.
    void putRun(bool bit, std::uint64_t n)
    {
        const std::uint32_t fill = bit ? 0xFFu : 0u;
        while (n > 0) {
            const int take = int(std::min<std::uint64_t>(n, std::uint64_t(8 - count_)));
            bits_ = bits_ << take | (fill >> (8 - take));
            count_ += take;
            n -= std::uint64_t(take);
            if (count_ == 8) {
                putByte(out_, std::uint8_t(bits_));
                bits_ = 0;
                count_ = 0;
            }
        }
    }

    // Seven zero bits, as the published coder ends: a partial last byte is
    // completed with zeros, and nothing more is written.
    void flush()
    {
        if (count_ > 0)
            putByte(out_, std::uint8_t(bits_ << (8 - count_)));
        bits_ = 0;
        count_ = 0;
    }

private:
    std::vector<std::uint8_t> &out_;
    std::uint32_t bits_ = 0;
    int count_ = 0;
};

class BitReader {
public:
    BitReader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    // Past the end every bit is 0: the encoder drops a partial last byte and the
    // decoder looks 17 bits ahead, so a complete stream is read past its end too.
    std::uint32_t get()
    {
        if (count_ == 0)
            refill();
        const std::uint32_t bit = std::uint32_t(bits_ >> 63);
        bits_ <<= 1;
        --count_;
        return bit;
    }

    // The next `n` bits (n at most 32), the first as the highest.
    std::uint32_t take(int n)
    {
        if (n > 0 && count_ >= n) {
            const std::uint32_t value = std::uint32_t(bits_ >> (64 - n));
            bits_ <<= n;
            count_ -= n;
            return value;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < n; ++i)
            value = value << 1 | get();
        return value;
    }

private:
    // Up to eight more bytes, most significant first; zero bytes past the end.
    void refill()
    {
        if (pos_ + 8 <= size_) {
            std::uint64_t word;
            std::memcpy(&word, data_ + pos_, 8);
            bits_ = __builtin_bswap64(word);
            pos_ += 8;
        } else {
            bits_ = 0;
            for (int i = 0; i < 8; ++i)
                bits_ = bits_ << 8 | (pos_ < size_ ? data_[pos_++] : 0);
        }
        count_ = 64;
    }

    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

class Encoder {
public:
    explicit Encoder(std::vector<std::uint8_t> &out) : bits_(out) {}

    void encodeChar(CharModel &model, int ch)
    {
        const int sym = model.charToSym[ch];
        narrow(model.cum[sym - 1], model.cum[sym], model.cum[0]);
        model.update(sym);
    }

    void encodePosition(int position)
    {
        narrow(PositionCum[position], PositionCum[position + 1], PositionCum[0]);
    }

    void finish()
    {
        ++shifts_;
        output(low_ >= Q1);
        bits_.flush();
    }

private:
    // Inlined: the position model's total is a constant there, and its
    // divisions become multiplications.
    [[gnu::always_inline]] void narrow(std::uint32_t upper, std::uint32_t lower, std::uint32_t total)
    {
        const std::uint32_t range = high_ - low_;
        high_ = low_ + range * upper / total;
        low_ += range * lower / total;
        // The published loop one bit at a time is, in 17-bit numbers: while low
        // and high - 1 agree in their top bit, send that bit and shift both
        // (high - 1 taking in a 1); then, while low reads 01... and high - 1
        // reads 10..., drop their second bit and note one more pending
        // opposite bit. Here the agreeing bits go out at once.
        std::uint32_t last = high_ - 1;
        const std::uint32_t differ = low_ ^ last;
        const int same = differ == 0 ? 17 : 17 - std::bit_width(differ);
        if (same > 0) {
            output((low_ >> 16) & 1u);
            if (same > 1)
                bits_.putBits((low_ >> (17 - same)) & ((1u << (same - 1)) - 1), same - 1);
            low_ = std::uint32_t((std::uint64_t(low_) << same) & (Q4 - 1));
            last = std::uint32_t(((std::uint64_t(last) << same) | ((std::uint64_t(1) << same) - 1)) & (Q4 - 1));
        }
        while ((low_ & Q1) != 0 && (last & Q1) == 0) {
            ++shifts_;
            low_ = (low_ & (Q1 - 1)) << 1;
            last = Q2 | (last & (Q1 - 1)) << 1 | 1u;
        }
        high_ = last + 1;
    }

    void output(bool bit)
    {
        bits_.put(bit);
        if (shifts_ > 0) {
            bits_.putRun(!bit, shifts_);
            shifts_ = 0;
        }
    }

    BitWriter bits_;
    std::uint32_t low_ = 0;
    std::uint32_t high_ = Q4;
    std::uint64_t shifts_ = 0;
};

// Corrupted or cut input only ever picks wrong symbols: the interval arithmetic
// is unsigned and every search is bounded, so nothing can index out of range, and
// the work is bounded by the announced length, which the caller has checked.
class Decoder {
public:
    Decoder(const std::uint8_t *data, std::size_t size) : bits_(data, size)
    {
        for (int i = 0; i < 17; ++i)
            value_ = 2 * value_ + bits_.get();
    }

    int decodeChar(CharModel &model)
    {
        const std::uint32_t range = high_ - low_;
        const int sym = model.find(((value_ - low_ + 1) * model.cum[0] - 1) / range);
        narrow(range, model.cum[sym - 1], model.cum[sym], model.cum[0]);
        const int ch = model.symToChar[sym];
        model.update(sym);
        return ch;
    }

    int decodePosition()
    {
        const std::uint32_t range = high_ - low_;
        const int position = findPosition(((value_ - low_ + 1) * PositionCum[0] - 1) / range);
        narrow(range, PositionCum[position], PositionCum[position + 1], PositionCum[0]);
        return position;
    }

private:
    [[gnu::always_inline]] void narrow(std::uint32_t range, std::uint32_t upper, std::uint32_t lower,
                                       std::uint32_t total)
    {
        high_ = low_ + range * upper / total;
        low_ += range * lower / total;
        // Each turn subtracts the same from low, high and value, doubles them
        // and takes one bit into value: after `turns` of them value is
        // (value - low) shifted by that many, plus the new low, plus the bits.
        // The turns are the encoder's (see Encoder::narrow): first every top
        // bit low and high - 1 agree in, at once; then each turn where low
        // reads 01... and high - 1 reads 10..., which never makes them agree.
        const std::uint32_t lowBefore = low_;
        std::uint32_t last = high_ - 1;
        const std::uint32_t differ = low_ ^ last;
        int turns = differ == 0 ? 17 : 17 - std::bit_width(differ);
        if (turns > 0) {
            low_ = std::uint32_t((std::uint64_t(low_) << turns) & (Q4 - 1));
            last = std::uint32_t(((std::uint64_t(last) << turns) | ((std::uint64_t(1) << turns) - 1)) & (Q4 - 1));
        }
        while ((low_ & Q1) != 0 && (last & Q1) == 0) {
            ++turns;
            low_ = (low_ & (Q1 - 1)) << 1;
            last = Q2 | (last & (Q1 - 1)) << 1 | 1u;
        }
        high_ = last + 1;
        if (turns > 0)
            value_ = ((value_ - lowBefore) << turns) + low_ + bits_.take(turns);
    }

    BitReader bits_;
    std::uint32_t low_ = 0;
    std::uint32_t high_ = Q4;
    std::uint32_t value_ = 0;
};

void putLength(std::vector<std::uint8_t> &out, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        putByte(out, std::uint8_t(length >> (8 * i)));
}

} // namespace lzari_detail

using namespace lzari_detail;

// Each compressor allocates its own matcher only.
struct LzariCoder::Workspace {
    std::unique_ptr<MatchTree> tree;
    std::unique_ptr<MatchChains> chains;
    CharModel model;
};

LzariCoder::LzariCoder() = default;
LzariCoder::~LzariCoder() = default;

void LzariCoder::Reset()
{
    work_.reset();
    std::vector<std::uint8_t>().swap(buffer_);
    measure_.release();
    resultSize_ = 0;
    lastError_.clear();
}

bool LzariCoder::fail(const char *text)
{
    buffer_.clear();
    resultSize_ = 0;
    lastError_ = QString::fromLatin1(text);
    return false;
}

bool LzariCoder::compress(const void *data, std::size_t length, std::size_t expectedSize, Encode encode)
{
    Reset();
    if (length > std::numeric_limits<std::uint32_t>::max())
        return fail("Write Error");

    // A request's compression counts its output (and its workspace while it
    // works) in the request's memory as it grows, and stops rather than pass it.
    t_outputMeasure = &measure_;
    struct Unset {
        ~Unset() { t_outputMeasure = nullptr; }
    } unset;
    constexpr int64_t kWorkspaceBytes = sizeof(Workspace) + sizeof(MatchTree) + sizeof(MatchChains);
    try {
        if (!measure_.grow(kWorkspaceBytes + int64_t(4 + expectedSize + 16)))
            throw OutputRefused{};
        buffer_.reserve(4 + expectedSize + 16);
        putLength(buffer_, std::uint32_t(length));
        if (length > 0) {
            // Fresh, zeroed state every time: the bytes behind a short input take part in matching.
            work_ = std::make_unique<Workspace>();
            work_->model.start();
            encode(*work_, buffer_, static_cast<const std::uint8_t *>(data), length);
            work_.reset();
        }
        measure_.grow(int64_t(buffer_.capacity()));
    } catch (const OutputRefused &) {
        work_.reset();
        std::vector<std::uint8_t>().swap(buffer_);
        return fail("Out of memory");
    }
    resultSize_ = buffer_.size();
    return true;
}

bool LzariCoder::CompressMemory(const void *data, std::size_t length)
{
    return compress(data, length, length / 2, &encodeFromTrees);
}

bool LzariCoder::CompressQuickly(const void *data, std::size_t length)
{
    return compress(data, length, length / 8, &encodeFromChains);
}

void LzariCoder::encodeFromTrees(Workspace &work, std::vector<std::uint8_t> &out, const std::uint8_t *in,
                                 std::size_t length)
{
    work.tree = std::make_unique<MatchTree>();
    MatchTree &tree = *work.tree;
    CharModel &model = work.model;
    tree.init();
    Encoder encoder(out);

    std::size_t next = 0;
    int s = 0;
    int r = N - F;
    std::memset(tree.text.data(), ' ', std::size_t(r));
    int len = 0;
    while (len < F && next < length)
        tree.text[std::size_t(r + len++)] = in[next++];
    for (int i = 1; i <= F; ++i)
        tree.insert(r - i);
    tree.insert(r);

    do {
        if (tree.matchLength > len)
            tree.matchLength = len;
        if (tree.matchLength <= Threshold) {
            tree.matchLength = 1;
            encoder.encodeChar(model, tree.text[std::size_t(r)]);
        } else {
            encoder.encodeChar(model, 255 - Threshold + tree.matchLength);
            encoder.encodePosition(tree.matchPosition - 1);
        }
        const int lastMatchLength = tree.matchLength;
        int i = 0;
        for (; i < lastMatchLength && next < length; ++i) {
            const std::uint8_t c = in[next++];
            tree.remove(s);
            tree.text[std::size_t(s)] = c;
            if (s < F - 1)
                tree.text[std::size_t(s + N)] = c;
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            tree.insert(r);
        }
        for (; i < lastMatchLength; ++i) {
            tree.remove(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len)
                tree.insert(r);
        }
    } while (len > 0);
    encoder.finish();
}

void LzariCoder::encodeFromChains(Workspace &work, std::vector<std::uint8_t> &out, const std::uint8_t *in,
                                  std::size_t length)
{
    // Default-initialised: the window is zeroed, the chains are left to init().
    work.chains.reset(new MatchChains);
    MatchChains &chains = *work.chains;
    CharModel &model = work.model;
    chains.init();
    Encoder encoder(out);

    std::size_t next = 0;
    int s = 0;
    std::int64_t position = N - F; // the window position r, not wrapped
    std::memset(chains.text.data(), ' ', std::size_t(N - F));
    int len = 0;
    while (len < F && next < length)
        chains.text[std::size_t(N - F + len++)] = in[next++];
    for (int i = F; i >= 1; --i)
        chains.add(position - i);

    do {
        int matchLength = 0, distance = 0;
        chains.find(position, std::min(len, F), matchLength, distance);
        const int r = MatchChains::ring(position);
        if (matchLength <= Threshold) {
            matchLength = 1;
            encoder.encodeChar(model, chains.text[std::size_t(r)]);
        } else {
            encoder.encodeChar(model, 255 - Threshold + matchLength);
            encoder.encodePosition(distance - 1);
        }
        for (int i = 0; i < matchLength; ++i) {
            chains.add(position);
            if (next < length) {
                const std::uint8_t c = in[next++];
                chains.text[std::size_t(s)] = c;
                if (s < F - 1)
                    chains.text[std::size_t(s + N)] = c;
            } else {
                --len;
            }
            s = (s + 1) & (N - 1);
            ++position;
        }
    } while (len > 0);
    encoder.finish();
}

bool LzariCoder::DecompressMemory(const void *data, std::size_t length)
{
    Reset();
    const auto *in = static_cast<const std::uint8_t *>(data);
    if (length < 4)
        return fail("Read Error");
    const std::size_t size = std::size_t(in[0]) | std::size_t(in[1]) << 8
                             | std::size_t(in[2]) << 16 | std::size_t(in[3]) << 24;
    const std::size_t body = length - 4;
    if (size > kMaxLength
        || (size > kLengthMargin && size - kLengthMargin > kMaxExpansion * std::min(body, kMaxLength)))
        return fail("Read Error");

    buffer_.assign(size + 1, 0);
    if (size == 0)
        return true;

    work_ = std::make_unique<Workspace>();
    CharModel &model = work_->model;
    model.start();
    std::array<std::uint8_t, N> window;
    std::memset(window.data(), ' ', N - F);
    std::memset(window.data() + (N - F), 0, F);

    Decoder decoder(in + 4, body);
    std::uint8_t *out = buffer_.data();
    int r = N - F;
    std::size_t count = 0;
    // The window stands for the bytes before the output's start only while
    // fewer than N bytes are out; from then on a match's bytes are the
    // output's own, `position + 1` back.
    while (count < size && count < std::size_t(N)) {
        const int c = decoder.decodeChar(model);
        if (c < 256) {
            out[count++] = std::uint8_t(c);
            window[std::size_t(r)] = std::uint8_t(c);
            r = (r + 1) & (N - 1);
        } else {
            const int from = (r - decoder.decodePosition() - 1) & (N - 1);
            const std::size_t matchLength = std::size_t(c - 255 + Threshold);
            // A corrupted stream may announce a match running past the end.
            const std::size_t copy = std::min(matchLength, size - count);
            for (std::size_t k = 0; k < copy; ++k) {
                const std::uint8_t b = window[std::size_t((from + int(k)) & (N - 1))];
                out[count++] = b;
                window[std::size_t(r)] = b;
                r = (r + 1) & (N - 1);
            }
        }
    }
    while (count < size) {
        const int c = decoder.decodeChar(model);
        if (c < 256) {
            out[count++] = std::uint8_t(c);
        } else {
            const std::size_t distance = std::size_t(decoder.decodePosition()) + 1;
            const std::size_t matchLength = std::size_t(c - 255 + Threshold);
            const std::size_t copy = std::min(matchLength, size - count);
            const std::uint8_t *from = out + (count - distance);
            std::uint8_t *to = out + count;
            // Forward byte by byte: a match may run into its own bytes.
            for (std::size_t k = 0; k < copy; ++k)
                to[k] = from[k];
            count += copy;
        }
    }

    work_.reset();
    resultSize_ = size;
    return true;
}
