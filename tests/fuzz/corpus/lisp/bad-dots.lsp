(1 . 2 3)
(. 1)
(princ "after")
(a . )
