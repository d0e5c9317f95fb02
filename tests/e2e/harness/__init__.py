"""End-to-end harness of Orvane.exe: game folders, the running game, its
window under the test X server, its dialog boxes and its logs."""
