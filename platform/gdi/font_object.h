// Inside the platform layer only: the GDI object behind an HFONT, and the font a DC draws with.
#pragma once

#include <memory>

#include "platform/gdi/dc_model.h"
#include "platform/gdi/font_engine.h"

namespace platform::gdi {

class CFontObject : public CGdiObject {
public:
    explicit CFontObject(const LogicalFont& logical) : m_Logical(logical) {}
    ObjectKind Kind() const override { return ObjectKind::Font; }

    // The sized face, found at the first use and kept; null when no face can be loaded.
    CRealizedFont* Realize();

    LogicalFont m_Logical;

private:
    std::shared_ptr<CRealizedFont> m_Realized;
};

// The font selected into a DC; the stock font when the slot is empty or names a font that no
// longer exists. Call with GdiLock() held.
CFontObject* SelectedFont(CDeviceContext* dc);

}  // namespace platform::gdi
