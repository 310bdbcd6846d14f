#include "platform/gdi/font_object.h"

namespace platform::gdi {

CRealizedFont* CFontObject::Realize()
{
    if (!m_Realized) m_Realized = RealizeFont(m_Logical);
    return m_Realized.get();
}

CGdiObject* StockFont()
{
    // The system font of a DC that no font was selected into: the default face for the system's
    // code page, with a 16-pixel cell. Never deleted (DCs may outlive every static destructor).
    static CFontObject* stock = [] {
        LogicalFont logical;
        logical.height = 16;
        logical.charset = 1;
        auto* font = new CFontObject(logical);
        font->m_Stock = true;
        return font;
    }();
    return stock;
}

CDeviceContext::CDeviceContext() { m_Selected[static_cast<int>(ObjectKind::Font)] = StockFont(); }

CFontObject* SelectedFont(CDeviceContext* dc)
{
    CGdiObject* selected = dc->m_Selected[static_cast<int>(ObjectKind::Font)];
    // A font selected into two DCs is unmarked when it leaves one of them and may then be deleted
    // while the other still names it; such a stale entry falls back to the stock font.
    if (selected == nullptr || FindObject(selected) != selected || selected->Kind() != ObjectKind::Font)
        return static_cast<CFontObject*>(StockFont());
    return static_cast<CFontObject*>(selected);
}

}  // namespace platform::gdi
