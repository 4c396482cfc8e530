/*
 * Converts colours between RGB, HSV and hex text, keeping no state between calls. RGBToHSV picks
 * the strongest channel and lets a helper place the hue relative to it; HSVToRGB goes back by
 * splitting the hue circle into six sectors. FromHex checks the text as it reads and gives nothing
 * on bad input.
 */
#include "engine/math/Color.h"

namespace torvan {

namespace {

// Hue sector offset is 0 (red), 2 (green) or 4 (blue) for whichever channel dominates; `one` and
// `two` are the other channels in hue order.
void RGBToHSVHelper(float offset, float dominant, float one, float two, float& h, float& s, float& v) {
    v = dominant;
    // Black has no hue, and leaving here avoids the division by v below.
    if (v == 0.0f) {
        s = 0.0f;
        h = 0.0f;
        return;
    }
    const float smallest = one > two ? two : one;
    const float diff = v - smallest;
    if (diff != 0.0f) {
        s = diff / v;
        h = offset + (one - two) / diff;
    } else {
        s = 0.0f;
        h = offset + (one - two);
    }
    h /= 6.0f;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6, about -0.083, which
    // wraps to 0.917.
    if (h < 0.0f) h += 1.0f;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
    // Strict comparisons settle ties: cyan (0, 1, 1) takes the green branch and gets (2 + 1) / 6 =
    // 0.5, and greys fall to the red branch with hue 0.
    if (rgb.b > rgb.g && rgb.b > rgb.r) {
        RGBToHSVHelper(4.0f, rgb.b, rgb.r, rgb.g, h, s, v);
    } else if (rgb.g > rgb.r) {
        RGBToHSVHelper(2.0f, rgb.g, rgb.b, rgb.r, h, s, v);
    } else {
        RGBToHSVHelper(0.0f, rgb.r, rgb.g, rgb.b, h, s, v);
    }
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    Color out = white();
    if (s == 0.0f) {
        out.r = out.g = out.b = v;
        return out;
    }
    out.r = out.g = out.b = 0.0f;
    if (v == 0.0f) return out;

    const float scaled = h * 6.0f;
    const int sector = Mathf::FloorToInt(scaled);
    const float t = scaled - static_cast<float>(sector);
    // p is the weakest channel; across the sector q falls and u rises. Hue 0.25 at full s and v
    // gives sector 1, t 0.5 and q 0.5, so (0.5, 1, 0).
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * t);
    const float u = v * (1.0f - s * (1.0f - t));
    // Sectors 6 and -1 let h == 1 and a hue a hair below 0 land on red rather than black.
    switch (sector) {
        case -1: out.r = v; out.g = p; out.b = q; break;
        case 0: out.r = v; out.g = u; out.b = p; break;
        case 1: out.r = q; out.g = v; out.b = p; break;
        case 2: out.r = p; out.g = v; out.b = u; break;
        case 3: out.r = p; out.g = q; out.b = v; break;
        case 4: out.r = u; out.g = p; out.b = v; break;
        case 5: out.r = v; out.g = p; out.b = q; break;
        case 6: out.r = v; out.g = u; out.b = p; break;
        default: break;
    }
    if (!hdr) {
        out.r = Mathf::Clamp01(out.r);
        out.g = Mathf::Clamp01(out.g);
        out.b = Mathf::Clamp01(out.b);
    }
    return out;
}

std::optional<Color> Color::FromHex(std::string_view text) {
    if (text.empty() || text.front() != '#') return std::nullopt;
    text.remove_prefix(1);
    const size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    // Alpha keeps its 1 when the text has three channels.
    float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < channels; ++i) {
        int byte;
        if (shortForm) {
            const int d = HexDigit(text[i]);
            if (d < 0) return std::nullopt;
            // Times 17 repeats the digit: 8 becomes 136, the same as 88 in hex.
            byte = d * 17;
        } else {
            const int hi = HexDigit(text[2 * i]);
            const int lo = HexDigit(text[2 * i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            byte = hi * 16 + lo;
        }
        values[i] = static_cast<float>(byte) / 255.0f;
    }
    return Color{values[0], values[1], values[2], values[3]};
}

}  // namespace torvan
