# Closing the window from the menu asks (the message box answers yes) and ends with 0.
frames=2400
messagebox=yes
input=close_asks.txt
check()
{
    expect_exit 0
    expect_ended_early
}
