// A small window layer over Win32 for the library's two windows: forms
// owned by the host application's window, with a deferred release, and
// the handful of controls they need (labels, a panel, edits, push and
// glyph buttons, a check box, speed buttons, image boxes and a page
// control without tabs).
//
// Binding: a form and a control of the layer's own class take their
// object at WM_NCCREATE (the creation parameter, kept in the window's
// user data); a standard control is subclassed through its window
// procedure (GWLP_WNDPROC), its object in the user data and the class's
// procedure called after ours, put back at WM_NCDESTROY.
//
// Ownership: whoever creates a form owns it (a std::unique_ptr); handing
// it to ReleaseForm passes it to the layer, which destroys it once the
// messages queued for it are handled. A Form owns its Control objects;
// every child window is destroyed with the form's window, before the
// Control objects go. No message procedure lets an exception escape, and
// no control event runs once the form is being released or destroyed.
//
// Keyboard: the host runs the message loop, so there is no dialog
// manager. Tab and Shift+Tab are handled by the controls themselves and
// move the focus in creation order (GetNextDlgTabItem over the form;
// containers carry WS_EX_CONTROLPARENT).
#pragma once

#include "ui/buttons.h"
#include "ui/control.h"
#include "ui/edits.h"
#include "ui/form.h"
#include "ui/image_box.h"
#include "ui/page_control.h"
#include "ui/static_controls.h"
