; tzk_openfile in mode "A": each call opens the next drawing found below the drawing's folder
; C:\A\B (its own matches first, then its sub-folders; the link back to C:\A is not followed).
(tzk_openfile "*.dxf" "A" "N" "N")
(tzk_openfile "*.dxf" "A" "N" "N")
(tzk_openfile "*.dxf" "A" "N" "N")
; Past the last one the first comes again, answered "N".
(tzk_openfile "*.dxf" "A" "N" "N")
; The whole drive adds what lies elsewhere on C:, found paths not repeated.
(tzk_openfile "*.dxf" "A" "Y" "N")
(tzk_openfile "*.dxf" "A" "Y" "N")
(tzk_openfile "*.dxf" "A" "Y" "N")
; A new pattern starts over; nothing found shows the box.
(tzk_openfile "*.DXF" "a" "n" "n")
(tzk_openfile "*.dwg" "A" "N" "N")
; Arguments must be four strings.
(tzk_openfile "*.dxf" "A")
(tzk_openfile "*.dxf" 1 "N" "N")
; The dialog: the drive's drawings listed as they come, the fifth previewed and opened.
(tzk_openfile "*.dxf" "D" "Y" "N")
