# The quit question answered no: the dialog goes and the menu is back, the game goes on.
frames=800
shots="620 760"
check()
{
    expect_match 620 248 213 obj/d_007_000.bmp --from 0 0 304 60
    expect_no_match 760 248 213 obj/d_007_000.bmp --from 0 0 304 60
    expect_cell 760 329 159 obj/c_002_000.bmp 0
    expect_cell 760 317 383 obj/c_002_009.bmp 0
    expect_exit 0
    expect_ran_to_limit
}
