// A memory canvas for drawing tests: a white bitmap selected into a DC.
#pragma once

#include "plat/afx.h"

#include <gtest/gtest.h>

class Canvas {
public:
    Canvas(int width, int height) : mWidth(width), mHeight(height)
    {
        CClientDC screen(nullptr);
        mDc.CreateCompatibleDC(&screen);
        mBitmap.CreateCompatibleBitmap(&screen, width, height);
        mPrevious = ::SelectObject(mDc.m_hDC, mBitmap.m_hObject);
        mDc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    }
    ~Canvas()
    {
        ::SelectObject(mDc.m_hDC, mPrevious);
        // Frees the temporary objects the selections made, as idle time would.
        AfxLockTempMaps();
        AfxUnlockTempMaps();
    }

    CDC* Dc() { return &mDc; }
    COLORREF At(int x, int y) { return mDc.GetPixel(x, y) & 0xFFFFFF; }
    // How many pixels have the colour.
    int Count(COLORREF colour)
    {
        int n = 0;
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
                n += At(x, y) == colour;
        return n;
    }

private:
    int mWidth;
    int mHeight;
    CDC mDc;
    CBitmap mBitmap;
    HGDIOBJ mPrevious = nullptr;
};
