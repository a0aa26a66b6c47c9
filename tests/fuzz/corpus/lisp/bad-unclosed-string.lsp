(princ "ok")
(princ "abc)
(princ "x")
