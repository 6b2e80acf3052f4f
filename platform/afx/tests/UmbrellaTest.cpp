// The umbrella header brings the whole class library in one include.
#include "plat/afx.h"

#include <gtest/gtest.h>

TEST(AfxUmbrellaTest, WindowAndTextClassesTogether)
{
    CString title;
    title.Format("%s %d", "Zelkora", 2);
    EXPECT_EQ(title, CString("Zelkora 2"));
    CRect rect(1, 2, 11, 22);
    EXPECT_EQ(rect.Width(), 10);
    EXPECT_EQ(CWnd::FromHandlePermanent(nullptr), nullptr);
}
