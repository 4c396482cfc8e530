#pragma once
#include <map>
#include <string>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace torvan {

/// Named shader inputs (colours and floats). Shared between renderers and the sky
/// (std::shared_ptr<Material>): changing one changes what everything using it draws.
class Material {
public:
    Material() = default;
    explicit Material(std::string shaderName, std::string materialName = {});

    std::string name;
    std::string shader;

    void SetColor(std::string_view property, const Color& value);
    /// Clear black (0, 0, 0, 0) when there is no such colour.
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    /// 0 when there is no such float.
    float GetFloat(std::string_view property) const;
    /// A colour, a float or a placed texture of that name.
    bool HasProperty(std::string_view property) const;

    /// The main colour, "_Color".
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& value) { SetColor("_Color", value); }

    /// Placement of a texture on the surface, in texture widths: the scrolling backgrounds move
    /// the offset. A texture never placed reads offset (0, 0) and scale (1, 1).
    void SetTextureOffset(std::string_view texture, const Vector2& offset);
    Vector2 GetTextureOffset(std::string_view texture) const;
    void SetTextureScale(std::string_view texture, const Vector2& scale);
    Vector2 GetTextureScale(std::string_view texture) const;
    /// The main texture's ("_MainTex") offset.
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(const Vector2& offset) { SetTextureOffset("_MainTex", offset); }
    Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(const Vector2& scale) { SetTextureScale("_MainTex", scale); }

    /// Sets every colour and float that both `from` and `to` have to their blend at t (clamped
    /// to 0..1); t = 0 gives `from`'s values. Either may be this material itself.
    void Lerp(const Material& from, const Material& to, float t);
    /// Takes over every property of `other` (texture placements too), keeping any this one has
    /// that `other` lacks.
    void CopyPropertiesFromMaterial(const Material& other);

    const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }

private:
    struct TexturePlacement {
        Vector2 offset{0, 0};
        Vector2 scale{1, 1};
    };
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, TexturePlacement, std::less<>> textures_;
};

}  // namespace torvan
