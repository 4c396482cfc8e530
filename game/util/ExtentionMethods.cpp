/*
 * Small independent helpers for numbers, text, vectors and scene objects, with no state of their
 * own between calls. Text formatting is left to NamedValues, and WithRandomSign draws from the
 * engine's Random. DestroyChildren and ResetTransformation change the transform they are given;
 * the vector helpers return new values.
 */
#include "game/util/ExtentionMethods.h"

#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

namespace torvan {

// The ends of the source range must differ, as their difference is the divisor. From 0..10 to
// 100..200, 5 gives 150 and 15 gives 250.
float ExtentionMethods::LinearRemap(float value, float valueRangeMin, float valueRangeMax, float newRangeMin,
                                    float newRangeMax) {
    return (value - valueRangeMin) / (valueRangeMax - valueRangeMin) * (newRangeMax - newRangeMin) + newRangeMin;
}

// The comparison is strict, so a probability of 0 leaves the sign alone even when the draw is 0.
float ExtentionMethods::WithRandomSign(float value, float negativeProbability) {
    return Random::value() < negativeProbability ? -value : value;
}

// 35 percent of 10 is 3.5 and gives 4.
int ExtentionMethods::GetPercentage(double orignal, double percentage) {
    return Mathf::RoundHalfEvenToInt(percentage * orignal / 100.0);
}

float ExtentionMethods::GetFillValue(float part, float total) { return part / total; }

std::string ExtentionMethods::TimerString(float timer) {
    const float t = timer + 1.0f;
    // Minutes are split off after the extra second is added, so it carries over: 59.5 becomes 60.5
    // and reads "01:00", not "00:60".
    const int minutes = Mathf::FloorToInt(t / 60.0f);
    const int seconds = Mathf::FloorToInt(t - static_cast<float>(minutes) * 60.0f);
    const NamedValues::FormatProvider plain;
    return NamedValues::Format(minutes, "00", plain) + ":" + NamedValues::Format(seconds, "00", plain);
}

std::string ExtentionMethods::Truncate(const std::string& value, int maxLength) {
    if (value.empty()) return value;
    // Byte offset where each code point starts; continuation bytes are 10xxxxxx.
    std::size_t characters = 0;
    std::size_t cut = value.size();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) & 0xC0u) == 0x80u) continue;
        // Reached at the first byte of the character after the last one kept. With maxLength 2,
        // "aéb" has characters starting at bytes 0, 1 and 3, so the cut falls at 3 and "aé"
        // remains.
        if (maxLength >= 0 && characters == static_cast<std::size_t>(maxLength)) {
            cut = i;
            break;
        }
        ++characters;
    }
    if (cut == value.size()) {
        // A negative length sets no cut, so any text that is not empty ends up here; an empty one
        // was returned above.
        if (maxLength < 0) throw std::out_of_range("Truncate needs a maxLength of at least 0");
        return value;
    }
    return value.substr(0, cut);
}

std::string ExtentionMethods::ToString(const NamedValues& anObject, std::string_view aFormat) {
    return ToString(anObject, aFormat, NamedValues::FormatProvider{});
}

std::string ExtentionMethods::ToString(const NamedValues& anObject, std::string_view aFormat,
                                       const NamedValues::FormatProvider& formatProvider) {
    // Matches what the pattern "({)([^}]+)(})" finds, left to right: a '{', at least one
    // character that is not '}', then the first '}' after it.
    std::string out;
    // copied is where the text not yet written to out begins, and from is where the search
    // resumes. They differ only after an empty "{}" was passed over.
    std::size_t copied = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t open = aFormat.find('{', from);
        if (open == std::string_view::npos) break;
        const std::size_t close = aFormat.find('}', open + 1);
        if (close == std::string_view::npos) break;
        // An empty pair is no placeholder. It stays uncopied until the next match or the end:
        // "{}a{x}" with x = 5 gives "{}a5".
        if (close == open + 1) {
            from = open + 1;
            continue;
        }
        out.append(aFormat.substr(copied, open - copied));
        const std::string_view inside = aFormat.substr(open + 1, close - open - 1);
        // Only the first colon separates, so a format may hold colons itself: "{t:a:b}" asks for t
        // with the format "a:b".
        const std::size_t colon = inside.find(':');
        if (auto value = anObject.Find(inside.substr(0, colon))) {
            if (colon == std::string_view::npos) {
                out += NamedValues::Format(*value);
            } else {
                out += NamedValues::Format(*value, inside.substr(colon + 1), formatProvider);
            }
        } else {
            out += '{';
            out.append(inside);
            out += '}';
        }
        copied = from = close + 1;
    }
    out.append(aFormat.substr(copied));
    return out;
}

// Pass isNormalized only for a direction of length 1, because the length counts twice. For the
// axis (2,0,0) and the point (3,4,0) the result is (3,0,0), but (12,0,0) if normalizing is
// skipped.
Vector3 ExtentionMethods::NearestPointOnAxis(Vector3 axisDirection, const Vector3& point, bool isNormalized) {
    if (!isNormalized) axisDirection.Normalize();
    return axisDirection * Vector3::Dot(point, axisDirection);
}

Vector3 ExtentionMethods::NearestPointOnLine(Vector3 lineDirection, const Vector3& point, const Vector3& pointOnLine,
                                             bool isNormalized) {
    if (!isNormalized) lineDirection.Normalize();
    // Measuring from pointOnLine lets the line miss the origin: through (0,5,0) along x, the point
    // (3,9,0) gives (3,5,0).
    return pointOnLine + lineDirection * Vector3::Dot(point - pointOnLine, lineDirection);
}

Vector2 ExtentionMethods::GetClosestVector2From(const Vector2& vector, std::span<const Vector2> otherVectors) {
    // Besides the missing first element, an empty span would make size() - 1 below wrap round to a
    // huge index.
    if (otherVectors.empty()) throw std::invalid_argument("The list of other vectors is empty");
    Vector2 best = otherVectors[0];
    float bestDistance = Vector2::Distance(best, vector);
    // Walking down from the end with a strict comparison decides ties: the first element keeps
    // its place, otherwise the highest index found first stays.
    for (std::size_t i = otherVectors.size() - 1; i >= 1; --i) {
        const float distance = Vector2::Distance(otherVectors[i], vector);
        // With distances 2, 1, 1 index 2 is taken first, and index 1 only equals it, so index 2
        // stays.
        if (distance < bestDistance) {
            best = otherVectors[i];
            bestDistance = distance;
        }
    }
    return best;
}

Vector3 ExtentionMethods::LerpAngles(const Vector3& StartAngle, const Vector3& FinishAngle, float t) {
    return {Mathf::LerpAngle(StartAngle.x, FinishAngle.x, t), Mathf::LerpAngle(StartAngle.y, FinishAngle.y, t),
            Mathf::LerpAngle(StartAngle.z, FinishAngle.z, t)};
}

// From 350 to 10 at t = 0.5 this gives 180, the long way round, where LerpAngles gives 360.
Vector3 ExtentionMethods::LerpUnclampedAngles(const Vector3& StartAngle, const Vector3& FinishAngle, float t) {
    return Vector3::LerpUnclamped(StartAngle, FinishAngle, t);
}

Vector3 ExtentionMethods::LerpV3(const Vector3& Start, const Vector3& Finish, float t) {
    return Vector3::Lerp(Start, Finish, t);
}

Vector3 ExtentionMethods::LerpUnclampedV3(const Vector3& Start, const Vector3& Finish, float t) {
    return Vector3::LerpUnclamped(Start, Finish, t);
}

Color ExtentionMethods::LerpRGBA(const Color& Start, const Color& Finish, float t) {
    return Color::Lerp(Start, Finish, t);
}

// Comparing squares avoids a root: a val of 0.01 accepts distances below 0.1. With val 0 even
// equal vectors compare false.
bool ExtentionMethods::Vector3Equals(const Vector3& a, const Vector3& b, float val) {
    return (a - b).sqrMagnitude() < val;
}

void ExtentionMethods::DestroyChildren(Transform* transform) {
    // Destroy is deferred, so the child list stays intact while this walks it.
    for (int i = transform->childCount() - 1; i >= 0; --i) Destroy(transform->GetChild(i)->gameObject());
}

void ExtentionMethods::ResetTransformation(Transform* transform) {
    // This is the world position, so under a parent away from the origin the local position does
    // not end up zero. The rotation and scale set next are local and still follow the parent.
    transform->SetPosition(Vector3::zero());
    transform->SetLocalRotation(Quaternion::identity());
    transform->SetLocalScale(Vector3::one());
}

bool ExtentionMethods::CompareLayer(int layer, int other) {
    // Unsigned throughout: the low five bits of `other` are its value modulo 32, negatives too.
    const uint32_t bit = static_cast<uint32_t>(other) & 31u;
    // The mask 8 has bit 3 set, so 3 gives true, and so does 35, which reduces to 3. Keeping the
    // shift below 32 is what makes it well defined.
    return ((static_cast<uint32_t>(layer) >> bit) & 1u) != 0;
}

}  // namespace torvan
