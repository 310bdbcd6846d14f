# The extras menu comes in over the main menu and the cancel input takes it away again.
frames=760
shots="640 740"
check()
{
    expect_cell 640 334 156 obj/c_002_005.bmp 0
    expect_no_match 640 329 159 obj/c_002_000.bmp --from 0 0 142 40
    expect_cell 740 329 159 obj/c_002_000.bmp 0
    expect_cell 740 348 272 obj/c_002_004.bmp 0
    expect_no_match 740 334 156 obj/c_002_005.bmp --from 0 0 132 40
}
