; tzk_atool on a numbered program: mode 3 copies each tool call right after the one before it,
; "first" (upper-cased) adds T1 again on the last line, the comment's T is no call, and the
; blocks from the first numbered one are renumbered to its width (N0001 ...).
(tzk_atool 3 "prog.nc" "T" "first")
; Through a link, mode 0: the next call appended to the line after, no separator.
(tzk_atool 0 "link.nc" "T" "")
; Refused lists and a missing file touch nothing.
(tzk_atool "3" "prog.nc" "T" "")
(tzk_atool 3 "prog.nc" "T")
(tzk_atool 3 "none.nc" "T" "")
