# Closing the window from the menu asks; answered no, the menu stays until the frame limit.
frames=700
shots="640"
messagebox=no
input=close_asks.txt
check()
{
    expect_exit 0
    expect_ran_to_limit
    expect_cell 640 329 215 obj/c_002_003.bmp 0
    expect_cell 640 317 383 obj/c_002_009.bmp 0
}
