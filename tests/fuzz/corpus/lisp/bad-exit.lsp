(princ "one")
(exit)
(quit)
(princ "two")
