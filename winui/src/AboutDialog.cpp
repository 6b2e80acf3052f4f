/*
 * Shows a modal box with a product's name, the running program's version and a list of the shared
 * objects beside it. About sets the title, product and version before DoModal, since OnInitDialog
 * hands them to the controls while the box opens. The base OnInitDialog must run first there: it
 * triggers DoDataExchange, which attaches the list control that ReadComponentsVersions fills.
 */
#include "zkwinui/AboutDialog.h"

#include "zkwinui/DirectoryUtils.h"
#include "zkwinui/Path.h"
#include "zkwinui/ShellUtils.h"
#include "zkwinui/WebAddresses.h"

#include "zksystem/Version.h"

#include "../res/DialogsIds.h"

#include <string>

BEGIN_MESSAGE_MAP(CAboutDialog, CDialog)
ON_BN_CLICKED(IDC_ABOUT_MORE, OnButtonMore)
END_MESSAGE_MAP()

CAboutDialog::CAboutDialog(CWnd* parent) : CDialog(IDD_ABOUT, parent) {}

CAboutDialog::~CAboutDialog() = default;

void CAboutDialog::About(const char* product)
{
    CAboutDialog dialog(nullptr);
    CString title("About ");
    title += product;
    dialog.SetTitle(title);
    dialog.SetProduct(product);
    dialog.SetVersion(ReadSelfVersion());
    dialog.DoModal();
}

CString CAboutDialog::ReadSelfVersion()
{
    // The array is zeroed and one byte longer than the size passed on, so even a path cut at 260
    // characters stays terminated.
    char path[261] = {};
    ::GetModuleFileNameA(nullptr, path, 260);
    return CString(CVersion(path).GetVersionText());
}

void CAboutDialog::ReadComponentsVersions()
{
    mComponents.InsertColumn(0, "Component", LVCFMT_LEFT, 240);
    mComponents.InsertColumn(1, "Version", LVCFMT_LEFT, 80);
    const CString folder = UDirectoryUtils::GetAppDirectory();
    // Without a folder the list keeps its two headings and stays empty.
    if (folder.IsEmpty())
        return;
    CDirectoryPath directory;
    directory.SetFilePath(folder);
    directory.Populate("so");
    int count = directory.GetPathCount();
    for (int i = 0; i < count; ++i) {
        CPath* entry = directory.GetPath(i);
        if (!entry || entry->IsDir())
            continue;
        const CString& path = entry->GetFilePath();
        // Only the last part of the path is listed: "/opt/app/libx.so" gives "libx.so", and a path
        // without a slash is shown whole.
        const int slash = path.ReverseFind('/');
        const CString name = slash < 0 ? path : path.Mid(slash + 1);
        // The version goes to the row InsertItem answers, which is negative when the insertion
        // failed.
        int row = mComponents.InsertItem(mComponents.GetItemCount(), name);
        if (row >= 0)
            mComponents.SetItemText(row, 1, CVersion(path).GetVersionText());
    }
}

void CAboutDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ABOUT_COMPONENTS, mComponents);
    DDX_Text(pDX, IDC_ABOUT_PRODUCT, mProduct);
    DDX_Text(pDX, IDC_ABOUT_VERSION, mVersion);
}

BOOL CAboutDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(mTitle);
    ShowBanner();
    ReadComponentsVersions();
    return TRUE;
}

// The template's picture static names the banner; the static does not load
// it, so it is loaded here (the program's resources first, then this
// library's).
void CAboutDialog::ShowBanner()
{
    // The bitmap is loaded once and kept in a member, because the static only borrows the handle
    // and needs it for as long as it draws.
    if (!mBanner.m_hObject)
        mBanner.LoadBitmap(IDB_ABOUT_BANNER);
    if (!mBanner.m_hObject)
        return;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char cls[16] = {};
        ::GetClassNameA(child, cls, sizeof cls);
        // The low style bits hold the static's type as a number, not as separate flags, so they
        // are masked and compared whole.
        DWORD style = static_cast<DWORD>(::GetWindowLongA(child, GWL_STYLE));
        if (CString(cls).CompareNoCase("Static") == 0 && (style & SS_TYPEMASK) == SS_BITMAP) {
            ::SendMessageA(child, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(mBanner.m_hObject));
            CenterOver(child);
            break;
        }
    }
}

// The picture takes the bitmap's size, centred on the place the template
// gives it: dialog units of this platform's font make that place wider than
// the banner.
void CAboutDialog::CenterOver(HWND picture)
{
    BITMAP size{};
    if (!mBanner.GetObject(sizeof size, &size))
        return;
    RECT place{};
    ::GetWindowRect(picture, &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    // Half of the spare room goes on either side: a place 300 wide at left 10 with a bitmap 200
    // wide gives x = 10 + 50 = 60. A bitmap larger than the place gives a negative share and
    // spills over both sides alike.
    int x = place.left + (place.right - place.left - size.bmWidth) / 2;
    int y = place.top + (place.bottom - place.top - size.bmHeight) / 2;
    ::SetWindowPos(picture, nullptr, x, y, size.bmWidth, size.bmHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CAboutDialog::OnButtonMore()
{
    const CString address = UWebAddresses::GetProductAddress();
    // An address that fails the check is not opened, and the button then does nothing.
    if (UWebAddresses::IsWebAddress(address))
        UShellUtils::Open(address);
}
