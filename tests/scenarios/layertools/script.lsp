; The layer tools on a drawing of the product's layers: layer "0" is frozen, "A" current.
(getvar "CLAYER")
(tzk_freeze "0,-CUT1,a,NOSUCH1")
(tzk_onlay "A,OFF1,LOCK1,,")
(tzk_offlay "OFF1,off2,A")
; Thaw B and MARK, freeze the -CUT group; LOUT layers stay.
(tzk_layon "10" "B,-CUT")
(tzk_freeze "B,MARK,-CUT,-CUT1,-CUTDIM,-CUTDASH,LOUT1")
(tzk_layoff "LOUT*")
(tzk_freeze "lout1,LOUT2")
; Isolate -DIE and -CUT, -DIE current; MM, GG, MHAT, M2, WIR, BORD thawed whatever the flags.
(tzk_layoff "MM,GG,WIR")
(tzk_layonly "00" "-DIE,-CUT")
(getvar "CLAYER")
(tzk_freeze "MARK,-DIE,-DIEDIM,-CUT,MM,GG,WIR")
; Freeze the -CUT group, thaw every other "-" layer.
(tzk_layonlyoff "-CUT")
(tzk_freeze "-CUT,-CUT1,-DIE,-DIE1")
; Make sure of layers: switched on, unlocked and thawed, missing ones made.
(tzk_chklayer "OFF1,LOCK1,NEW1,,éBAUCHE" "NEWCUR")
(getvar "CLAYER")
(tzk_onlay "OFF1,OFF2,NEW1")
; A frozen layer does not become current, an existing one does.
(tzk_layset "-CUT")
(getvar "CLAYER")
(tzk_layset "ébauche")
(getvar "CLAYER")
