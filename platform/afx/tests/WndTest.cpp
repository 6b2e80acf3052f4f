// Window objects over handles: handle maps, temporaries, subclassing and
// the object's life around its window's.
#include "plat/afx/WinApp.h"
#include "plat/afx/DC.h"

#include <gtest/gtest.h>

namespace {

// Numbers from WM_USER up are free for private use, so these two cannot be mistaken for a system
// message.
constexpr UINT WM_DESTROYME = WM_USER + 10;
constexpr UINT WM_PING = WM_USER + 11;

// Gives WM_PING a recognisable answer, 40 plus wParam (2 gives 42), so a test can tell whether
// this procedure was reached.
LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PING)
        return 40 + static_cast<LRESULT>(wParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

const char* PlainClass()
{
    // Registration happens once for the process, because registering the same class name again
    // would fail.
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = "AfxTestPlain";
        RegisterClassExA(&wc);
        registered = true;
    }
    return "AfxTestPlain";
}

class WndTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Queued messages are drained first, since handling them can still create temporaries. The
        // lock and unlock pair then brings the lock count back to zero, the point where
        // temporaries are released, so none is carried into the next test.
        PlatPumpMessages();
        AfxLockTempMaps();
        AfxUnlockTempMaps();
    }
};

// Deletes itself once its window is gone, counting what it saw.
class CSelfDeleting : public CWnd {
public:
    // The counters live outside the window object because the tests read them after the object has
    // deleted itself.
    struct Seen {
        int destroy = 0, ncdestroy = 0, deleted = 0;
    };
    explicit CSelfDeleting(Seen* s) : seen(s) {}
    ~CSelfDeleting() override { ++seen->deleted; }
    Seen* seen;
    LRESULT OnDestroyMe(WPARAM, LPARAM)
    {
        // WM_DESTROY and WM_NCDESTROY are sent before DestroyWindow returns, so PostNcDestroy has
        // already run "delete this" by then. Nothing after this call may touch a member; the
        // constant return value is fine.
        DestroyWindow(); // inside its own handler
        return 1;
    }
    void OnDestroy()
    {
        ++seen->destroy;
        CWnd::OnDestroy();
    }
    void PostNcDestroy() override
    {
        // Counted before the delete, because seen is itself a member.
        ++seen->ncdestroy;
        delete this;
    }
    int failCreate = 0;
    // Answering WM_CREATE with -1 makes the system abandon the creation and destroy the half-made
    // window, which still leads to PostNcDestroy.
    int OnCreate(LPCREATESTRUCT cs) { return failCreate ? -1 : CWnd::OnCreate(cs); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfDeleting, CWnd)
    ON_MESSAGE(WM_DESTROYME, OnDestroyMe)
    ON_WM_DESTROY()
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(WndTest, WindowDeletesItselfInsideItsOwnHandler)
{
    CSelfDeleting::Seen seen;
    CSelfDeleting* wnd = new CSelfDeleting(&seen);
    ASSERT_TRUE(wnd->CreateEx(0, nullptr, "self", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr));
    // Copied now because wnd dangles once the message below has been handled.
    HWND hwnd = wnd->m_hWnd;
    EXPECT_EQ(SendMessageA(hwnd, WM_DESTROYME, 0, 0), 1);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(seen.destroy, 1);
    EXPECT_EQ(seen.ncdestroy, 1);
    EXPECT_EQ(seen.deleted, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(WndTest, FailedCreationFreesTheObjectOnce)
{
    CSelfDeleting::Seen seen;
    CSelfDeleting* wnd = new CSelfDeleting(&seen);
    wnd->failCreate = 1;
    // The failed creation has already deleted the object, so wnd may not be used or deleted here;
    // a second delete would show as deleted == 2.
    EXPECT_FALSE(wnd->CreateEx(0, nullptr, "fail", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr));
    EXPECT_EQ(seen.ncdestroy, 1);
    EXPECT_EQ(seen.deleted, 1);
}

TEST_F(WndTest, DestroyingTheObjectDestroysItsWindow)
{
    // Declared outside the block so that the handle can still be examined after the CWnd is gone.
    HWND hwnd;
    {
        CWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "scoped", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr));
        hwnd = wnd.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(WndTest, FromHandleGivesOneTemporaryUntilIdle)
{
    HWND raw = CreateWindowExA(0, PlainClass(), "raw", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    // The permanent lookup creates nothing: it answers null both before and after FromHandle has
    // made a temporary.
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    CWnd* temp = CWnd::FromHandle(raw);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, raw);
    EXPECT_EQ(CWnd::FromHandle(raw), temp);
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    CString text;
    temp->GetWindowText(text);
    EXPECT_STREQ(text, "raw");

    // A locked map keeps its temporaries.
    AfxLockTempMaps();
    AfxLockTempMaps();
    // Locks nest. After two locks the first unlock leaves a count of one and answers FALSE; the
    // second reaches zero and answers TRUE, after which temp is no longer to be used.
    EXPECT_FALSE(AfxUnlockTempMaps());
    EXPECT_EQ(CWnd::FromHandle(raw), temp);
    EXPECT_TRUE(AfxUnlockTempMaps());

    // The temporary never owned the window.
    EXPECT_TRUE(IsWindow(raw));
    // Attaching makes a permanent object that FromHandle answers from then on.
    CWnd owner;
    ASSERT_TRUE(owner.Attach(raw));
    EXPECT_EQ(CWnd::FromHandle(raw), &owner);
    EXPECT_FALSE(CWnd().Attach(raw)); // one object per handle
    // Detaching gives up ownership. Otherwise the destructor of owner would destroy the window, so
    // from here raw has to be destroyed by hand.
    EXPECT_EQ(owner.Detach(), raw);
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    DestroyWindow(raw);
}

TEST_F(WndTest, GraphicsTemporariesNeverDeleteTheirHandle)
{
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
    CBrush* tb = CBrush::FromHandle(brush);
    CPen* tp = CPen::FromHandle(pen);
    ASSERT_NE(tb, nullptr);
    ASSERT_NE(tp, nullptr);
    EXPECT_EQ(CBrush::FromHandle(brush), tb);
    EXPECT_EQ(tb->m_hObject, brush);
    HDC mem = CreateCompatibleDC(nullptr);
    CDC* tdc = CDC::FromHandle(mem);
    ASSERT_NE(tdc, nullptr);
    EXPECT_EQ(CDC::FromHandle(mem), tdc);
    AfxLockTempMaps();
    AfxUnlockTempMaps();
    // GetObjectType answers 0 for a dead handle, so a matching type proves that releasing the
    // temporaries left the handle alive.
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    EXPECT_EQ(GetObjectType(mem), static_cast<DWORD>(OBJ_MEMDC));
    DeleteObject(brush);
    DeleteObject(pen);
    DeleteDC(mem);

    // An owning object deletes its handle; a detached handle survives.
    HGDIOBJ kept;
    HGDIOBJ dropped;
    {
        CBrush a(RGB(9, 9, 9));
        CBrush b(RGB(8, 8, 8));
        // This only copies the handle and a still owns it, while Detach on the next line takes the
        // handle away from b. At the end of the block just the first brush is deleted.
        dropped = a.m_hObject;
        kept = b.Detach();
    }
    EXPECT_EQ(GetObjectType(dropped), 0u);
    EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_BRUSH));
    DeleteObject(kept);

    // A system colour brush is shared: its object leaves it alone.
    {
        CBrush sys;
        ASSERT_TRUE(sys.CreateSysColorBrush(COLOR_WINDOW));
        EXPECT_EQ(sys.m_hObject, GetSysColorBrush(COLOR_WINDOW));
    }
    EXPECT_EQ(GetObjectType(GetSysColorBrush(COLOR_WINDOW)), static_cast<DWORD>(OBJ_BRUSH));
}

TEST_F(WndTest, SelectObjectAnswersThePreviousObject)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    // At 32 bits a pixel the fill colour is stored exactly, so GetPixel can be compared for
    // equality.
    ASSERT_TRUE(bmp.CreateBitmap(8, 8, 1, 32, nullptr));
    // The previous bitmap is the stock one of a new memory DC. Its wrapper is a temporary, so it
    // must be used before the temporary maps are emptied.
    CBitmap* old = dc.SelectObject(&bmp);
    ASSERT_NE(old, nullptr);
    EXPECT_NE(old->m_hObject, bmp.m_hObject);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* oldPen = dc.SelectObject(&red);
    ASSERT_NE(oldPen, nullptr);
    EXPECT_EQ(dc.SelectObject(oldPen)->m_hObject, red.m_hObject);
    dc.FillSolidRect(CRect(0, 0, 8, 8), RGB(10, 20, 30));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(10, 20, 30));
    // Locals are destroyed in reverse order, bmp before dc. The bitmap is taken out first because
    // GDI does not delete a bitmap that is still selected.
    dc.SelectObject(old);
}

class CSubclassed : public CWnd {
public:
    int pings = 0;
    LRESULT OnPing(WPARAM w, LPARAM l)
    {
        ++pings;
        return Default() + 100; // the original procedure's answer
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSubclassed, CWnd)
    ON_MESSAGE(WM_PING, OnPing)
END_MESSAGE_MAP()

TEST_F(WndTest, SubclassedWindowKeepsItsOriginalProcedure)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    HWND item = CreateWindowExA(0, PlainClass(), "item", WS_CHILD, 0, 0, 10, 10, parent.m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), nullptr, nullptr);
    ASSERT_NE(item, nullptr);
    CSubclassed sub;
    // No child has the id 8, so the call fails and leaves sub unattached, ready for the next
    // attempt.
    EXPECT_FALSE(sub.SubclassDlgItem(8, &parent));
    ASSERT_TRUE(sub.SubclassDlgItem(7, &parent));
    EXPECT_EQ(CWnd::FromHandlePermanent(item), &sub);
    // OnPing runs first and asks PlainProc through Default(): 40 + 2 = 42, plus 100 gives 142.
    // Once unsubclassed, the same message gives the bare 42 and pings stays at 1.
    EXPECT_EQ(SendMessageA(item, WM_PING, 2, 0), 142);
    EXPECT_EQ(sub.pings, 1);
    EXPECT_EQ(sub.UnsubclassWindow(), item);
    EXPECT_EQ(SendMessageA(item, WM_PING, 2, 0), 42);
    EXPECT_EQ(sub.pings, 1);

    // Creating a window of a class with its own procedure subclasses it.
    CSubclassed made;
    ASSERT_TRUE(made.Create(PlainClass(), "made", 0, CRect(0, 0, 5, 5), &parent, 9));
    // The same path for a window made by Create: 40 + 1 from PlainProc plus 100 from OnPing.
    EXPECT_EQ(made.SendMessage(WM_PING, 1), 141);
    // The lookup answers the permanent object itself rather than a temporary for the same handle.
    EXPECT_EQ(parent.GetDlgItem(9), &made);
    EXPECT_FALSE(CWnd().Create(nullptr, "orphan", 0, CRect(0, 0, 5, 5), nullptr, 1)); // children only
}

// Default() passes on the handler's own message even after the handler
// sent others.
class CNestingWnd : public CWnd {
public:
    HWND other = nullptr;
    LRESULT OnSetText(WPARAM, LPARAM)
    {
        ::SendMessageA(other, WM_GETTEXTLENGTH, 0, 0);
        ::SendMessageA(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("other"));
        // The sends above can dispatch through another CWnd, which records its own current
        // message. That record must be restored on return, or Default() would act on the wrong
        // message here.
        return Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNestingWnd, CWnd)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

TEST_F(WndTest, DefaultUsesTheMessageBeingHandled)
{
    CNestingWnd a, b;
    ASSERT_TRUE(a.CreateEx(0, nullptr, "a", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    ASSERT_TRUE(b.CreateEx(0, nullptr, "b", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    a.other = b.m_hWnd;
    b.other = CreateWindowExA(0, PlainClass(), "c", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // One call sets off a chain: a sends "other" to b, whose handler sends "other" to the plain
    // window. Each handler then applies its own text, so a ends with "first" and the other two
    // with "other".
    a.SetWindowText("first");
    CString text;
    a.GetWindowText(text);
    EXPECT_STREQ(text, "first");
    b.GetWindowText(text);
    EXPECT_STREQ(text, "other");
    char buf[16] = "";
    GetWindowTextA(b.other, buf, sizeof buf);
    EXPECT_STREQ(buf, "other");
    DestroyWindow(b.other);
}

class CPainted : public CWnd {
public:
    int paints = 0;
    RECT painted{};
    void OnPaint()
    {
        // The constructor's BeginPaint validates the update region; without it WM_PAINT would keep
        // coming. The rectangle is copied out because m_ps goes away with dc.
        CPaintDC dc(this);
        ++paints;
        painted = dc.m_ps.rcPaint;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPainted, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(WndTest, PaintDCValidatesTheUpdate)
{
    CPainted wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "paint", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr));
    // Flushes the paint due from showing the window, so that the count taken next is a steady
    // baseline whatever its value.
    wnd.UpdateWindow();
    int before = wnd.paints;
    wnd.InvalidateRect(CRect(5, 6, 15, 16), FALSE);
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.paints, before + 1);
    EXPECT_EQ(CRect(wnd.painted), CRect(5, 6, 15, 16));
    RECT left;
    EXPECT_FALSE(GetUpdateRect(wnd.m_hWnd, &left, FALSE));
    wnd.UpdateWindow(); // nothing left to paint
    EXPECT_EQ(wnd.paints, before + 1);
}

} // namespace
