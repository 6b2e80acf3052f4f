// CException: the base of the class library's exceptions.
//
// Nothing in this library or the system throws: failures are answered as
// return values. The class exists so that guards written for the class
// library's exceptions compile and read as written:
//
//     TRY { ... } CATCH(CException, e) { e->Delete(); } END_CATCH
//
// or try { ... } catch (CException* e) { e->Delete(); }. The macros are plain
// try and catch of a pointer to the class.
#pragma once

#include "plat/afx/Object.h"

class PLATAFX_API CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    // bAutoDelete: Delete frees the object (one made with new).
    explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}

    // Frees the object when it was made to be freed by the catcher.
    void Delete();
    // The base has no text: an empty one and FALSE. pnHelpContext gets 0.
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;

    BOOL m_bAutoDelete;
};

#define TRY try
#define CATCH(class_name, e) catch (class_name * e)
#define AND_CATCH(class_name, e) catch (class_name * e)
#define END_CATCH
#define CATCH_ALL(e) catch (CException * e)
#define AND_CATCH_ALL(e) catch (CException * e)
#define END_CATCH_ALL
