; line comment
(princ "a") ; after code
;| block
 comment (princ "not run") |;
(princ "b")
;|one line|; (princ "c")
