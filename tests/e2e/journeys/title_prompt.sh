# The title's prompt blinks: shown in full a while after the click, then gone, then back.
frames=600
shots="470 520 560"
check()
{
    expect_match 470 272 512 obj/c_001_002.bmp
    expect_no_match 520 272 512 obj/c_001_002.bmp
    expect_match 520 312 24 obj/c_001_000.bmp
    expect_differ 470 520 272 512 256 32
    expect_match 560 272 512 obj/c_001_002.bmp
}
