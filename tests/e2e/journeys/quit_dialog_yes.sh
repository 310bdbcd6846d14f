# The quit button of the title menu asks with the picture dialog; yes ends the game with 0 long
# before its frame limit.
frames=2400
shots="620"
check()
{
    expect_match 620 248 213 obj/d_007_000.bmp --from 0 0 304 60
    expect_exit 0
    expect_ended_early
}
