(princ 1)
'
