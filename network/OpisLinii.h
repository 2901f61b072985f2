#pragma once
// The line named in a message that says it failed: the serial port as users have always read it,
// or the network address that stands in its place ("połączenie z tcp://10.0.0.5:4001"), so that
// a lost network line is never reported as a serial port.

#include <QString>

class PortSzeregowy;

// "port szeregowy" for a serial port; "połączenie z ADRES" for a network line, through the
// port that chooses between the two. The address stays known after the line has closed.
QString OpisLinii(const PortSzeregowy& port);
