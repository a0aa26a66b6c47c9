; The ESC lock through the host's window messages: 256 is a key-down, 257 a key-up, 258 a
; character, 27 the ESC key. T: a filter consumed it; nil: the host got it.
(cadhost-winmsg 256 27)
(tzk_lockesc)
(cadhost-winmsg 256 27)
(cadhost-winmsg 258 27)
(cadhost-winmsg 257 27)
; Other keys and non-keyboard messages carrying 27 pass.
(cadhost-winmsg 256 13)
(cadhost-winmsg 273 27)
(cadhost-winmsg 275 27)
; A second lock does nothing, so one release lets ESC through.
(tzk_lockesc)
(tzk_escon)
(cadhost-winmsg 256 27)
(tzk_escon)
(cadhost-winmsg 258 27)
; Left on at the end: the unload removes it (no strict fault).
(tzk_lockesc)
(cadhost-winmsg 256 27)
