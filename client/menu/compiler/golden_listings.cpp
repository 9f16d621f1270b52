/*
 * Keeps expected compiler output as text: one named case per entry, each with a command listing
 * and a link listing. It also builds a small subroutine body whose commands reappear in the
 * subroutine-call case with renamed variables and labels. goldenListing looks a case up by name.
 * transferSubroutine appends the body through CompiledProgram, so its link fields follow the same
 * rules as compiled programs. It then sets pair indices and the fork layout by hand, because no
 * label binding or width fitting runs on it.
 */
#include "golden_listings.h"

#include <cstring>

namespace menu::testing {

namespace {

// Converts a UTF-8 literal to QString so the non-ASCII parameter texts below keep their
// characters.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Command lines read index, opcode and parameters, then pair, in, in2, out, next, yes, no and, on
// forks, layout; Begin, which nothing enters, shows no in=. Link lines read index: from->to
// bBranchLink. In the submenu case, fork 6 has next=19 and no=18: NextIndex holds the no link (19:
// 6->18), and join 18 takes it as in2=19. Widths nest in the listen chain: fork 41 is 144 wide, so
// 36 gets right side 144, 24 gets 42 + 144 + 60 = 246, 16 gets 348 and 6 gets 450.
const GoldenListing kListings[] = {
    {"default root alone",
     R"(0 Begin() out=0 next=1
1 WaitRing(2) in=0 out=1 next=2
2 Label(@Label1) in=1 out=2 next=3
3 PlayFile() in=2 out=3 next=4
4 Label(@Label2) in=3 out=4 next=5
5 InputCount(Var1, 1, 20, -1) in=4 out=5 next=6
6 IfEqual(Var1, -1) pair=8 in=5 out=6 next=8 yes=7 no=8 layout=21,21,42,42
7 Goto(@Label1) pair=2 in=6 out=7 next=8
8 EndIf() pair=6 in=7 in2=8 out=9 next=9
9 Goto(@Label3) pair=10 in=9 out=10 next=10
10 Label(@Label3) in=10 out=11 next=11
11 Pause(1000) in=11 out=12 next=12
12 HangUp() in=12 out=13 next=13
13 Restart() in=13 out=14 next=14
14 End() in=14)",
     R"(0: 0->1 b-1
1: 1->2 b-1
2: 2->3 b-1
3: 3->4 b-1
4: 4->5 b-1
5: 5->6 b-1
6: 6->7 b6
7: 7->8 b6
8: 6->8 b8
9: 8->9 b-1
10: 9->10 b-1
11: 10->11 b-1
12: 11->12 b-1
13: 12->13 b-1
14: 13->14 b-1)"},
    {"root with one submenu",
     R"(0 Begin() out=0 next=1
1 WaitRing(2) in=0 out=1 next=2
2 Label(@Label1) in=1 out=2 next=3
3 PlayFile() in=2 out=3 next=4
4 Label(@Label2) in=3 out=4 next=5
5 InputCount(Var1, 1, 20, -1) in=4 out=5 next=6
6 IfEqual(Var1, 1) pair=18 in=5 out=6 next=19 yes=7 no=18 layout=21,72,42,144
7 LogEvent(5, Отдел продаж) in=6 out=7 next=8
8 Label(@Label4) in=7 out=8 next=9
9 PlayFile() in=8 out=9 next=10
10 Label(@Label5) in=9 out=10 next=11
11 InputCount(Var2, 1, 20, -1) in=10 out=11 next=12
12 IfEqual(Var2, -1) pair=14 in=11 out=12 next=14 yes=13 no=14 layout=21,21,42,42
13 Goto(@Label4) pair=8 in=12 out=13 next=14
14 EndIf() pair=12 in=13 in2=14 out=15 next=15
15 Goto(@Label3) pair=23 in=15 out=16 next=16
16 Label(@Label6) in=16 out=17 next=17
17 Goto(@Label3) pair=23 in=17 out=18 next=18
18 EndIf() pair=6 in=18 in2=19 out=20 next=19
19 IfEqual(Var1, -1) pair=21 in=20 out=21 next=23 yes=20 no=21 layout=21,21,42,42
20 Goto(@Label1) pair=2 in=21 out=22 next=21
21 EndIf() pair=19 in=22 in2=23 out=24 next=22
22 Goto(@Label3) pair=23 in=24 out=25 next=23
23 Label(@Label3) in=25 out=26 next=24
24 Pause(1000) in=26 out=27 next=25
25 HangUp() in=27 out=28 next=26
26 Restart() in=28 out=29 next=27
27 End() in=29)",
     R"(0: 0->1 b-1
1: 1->2 b-1
2: 2->3 b-1
3: 3->4 b-1
4: 4->5 b-1
5: 5->6 b-1
6: 6->7 b6
7: 7->8 b6
8: 8->9 b6
9: 9->10 b6
10: 10->11 b6
11: 11->12 b6
12: 12->13 b12
13: 13->14 b12
14: 12->14 b14
15: 14->15 b6
16: 15->16 b6
17: 16->17 b6
18: 17->18 b6
19: 6->18 b19
20: 18->19 b-1
21: 19->20 b21
22: 20->21 b21
23: 19->21 b23
24: 21->22 b-1
25: 22->23 b-1
26: 23->24 b-1
27: 24->25 b-1
28: 25->26 b-1
29: 26->27 b-1)"},
    {"dialling with and without supervision",
     R"(0 Begin() out=0 next=1
1 WaitRing(2) in=0 out=1 next=2
2 Label(@Label1) in=1 out=2 next=3
3 PlayFile() in=2 out=3 next=4
4 Label(@Label2) in=3 out=4 next=5
5 InputCount(Var1, 1, 20, -1) in=4 out=5 next=6
6 IfEqual(Var1, 1) pair=10 in=5 out=6 next=10 yes=7 no=10 layout=21,21,42,42
7 Dial(F101) in=6 out=7 next=8
8 HangUp() in=7 out=8 next=9
9 Goto(@Label3) pair=45 in=8 out=9 next=10
10 EndIf() pair=6 in=9 in2=10 out=11 next=11
11 IfEqual(Var1, 2) pair=40 in=11 out=12 next=44 yes=12 no=40 layout=21,72,42,246
12 Dial(F%ext%) in=12 out=13 next=13
13 WaitAnswer(@Var1, 30) in=13 out=14 next=14
14 IfEqual(@Var1, 0) pair=18 in=14 out=15 next=19 yes=15 no=18 layout=21,21,42,42
15 PlayFile(/p/Audiofiles/переадресация вызова.wav) in=15 out=16 next=16
16 HangUp() in=16 out=17 next=17
17 Goto(@Label3) pair=45 in=17 out=18 next=18
18 EndIf() pair=14 in=18 in2=19 out=20 next=19
19 Dial(F) in=20 out=21 next=20
20 Pause(1000) in=21 out=22 next=21
21 CreateVar(@VarLogin) in=22 out=23 next=22
22 SetVar(@VarLogin, OPER) in=23 out=24 next=23
23 IfEqual(@Var1, 1) pair=29 in=24 out=25 next=31 yes=24 no=29 layout=21,72,42,144
24 LogEvent(5, Занято) in=25 out=26 next=25
25 Label(@Label4) in=26 out=27 next=26
26 Label(@Label5) in=27 out=28 next=27
27 Goto(@Label3) pair=45 in=28 out=29 next=28
28 Label(@Label6) in=29 out=30 next=29
29 EndIf() pair=23 in=30 in2=31 out=32 next=30
30 IfEqual(@Var1, 2) pair=38 in=32 out=33 next=41 yes=31 no=38 layout=21,72,42,144
31 LogEvent(5, Нет ответа) in=33 out=34 next=32
32 Label(@Label7) in=34 out=35 next=33
33 PlayFile() in=35 out=36 next=34
34 Label(@Label8) in=36 out=37 next=35
35 InputCount(Var3, 1, 20, -1) in=37 out=38 next=36
36 Goto(@Label1) pair=2 in=38 out=39 next=37
37 Label(@Label9) in=39 out=40 next=38
38 EndIf() pair=30 in=40 in2=41 out=42 next=39
39 Goto(@Label3) pair=45 in=42 out=43 next=40
40 EndIf() pair=11 in=43 in2=44 out=45 next=41
41 IfEqual(Var1, -1) pair=43 in=45 out=46 next=48 yes=42 no=43 layout=21,21,42,42
42 Goto(@Label1) pair=2 in=46 out=47 next=43
43 EndIf() pair=41 in=47 in2=48 out=49 next=44
44 Goto(@Label3) pair=45 in=49 out=50 next=45
45 Label(@Label3) in=50 out=51 next=46
46 Pause(1000) in=51 out=52 next=47
47 HangUp() in=52 out=53 next=48
48 Restart() in=53 out=54 next=49
49 End() in=54)",
     R"(0: 0->1 b-1
1: 1->2 b-1
2: 2->3 b-1
3: 3->4 b-1
4: 4->5 b-1
5: 5->6 b-1
6: 6->7 b6
7: 7->8 b6
8: 8->9 b6
9: 9->10 b6
10: 6->10 b10
11: 10->11 b-1
12: 11->12 b12
13: 12->13 b12
14: 13->14 b12
15: 14->15 b15
16: 15->16 b15
17: 16->17 b15
18: 17->18 b15
19: 14->18 b19
20: 18->19 b12
21: 19->20 b12
22: 20->21 b12
23: 21->22 b12
24: 22->23 b12
25: 23->24 b25
26: 24->25 b25
27: 25->26 b25
28: 26->27 b25
29: 27->28 b25
30: 28->29 b25
31: 23->29 b31
32: 29->30 b12
33: 30->31 b33
34: 31->32 b33
35: 32->33 b33
36: 33->34 b33
37: 34->35 b33
38: 35->36 b33
39: 36->37 b33
40: 37->38 b33
41: 30->38 b41
42: 38->39 b12
43: 39->40 b12
44: 11->40 b44
45: 40->41 b-1
46: 41->42 b46
47: 42->43 b46
48: 41->43 b48
49: 43->44 b-1
50: 44->45 b-1
51: 45->46 b-1
52: 46->47 b-1
53: 47->48 b-1
54: 48->49 b-1)"},
    {"listen chain",
     R"(0 Begin() out=0 next=1
1 WaitRing(2) in=0 out=1 next=2
2 Label(@Label1) in=1 out=2 next=3
3 PlayFile() in=2 out=3 next=4
4 Label(@Label2) in=3 out=4 next=5
5 InputCount(Var1, 1, 20, -1) in=4 out=5 next=6
6 IfEqual(Var1, 9) pair=102 in=5 out=6 next=120 yes=7 no=102 layout=21,72,42,450
7 LogEvent(5, Ящик) in=6 out=7 next=8
8 Label(@Label4) in=7 out=8 next=9
9 PlayFile(Audiofiles/VoicecMailNo.wav) in=8 out=9 next=10
10 Label(@Label5) in=9 out=10 next=11
11 InputUntilKey(@Var1, #, 20, -1) in=10 out=11 next=12
12 IfEqual(@Var1, -1) pair=14 in=11 out=12 next=14 yes=13 no=14 layout=21,21,42,42
13 Goto(@Label4) pair=8 in=12 out=13 next=14
14 EndIf() pair=12 in=13 in2=14 out=15 next=15
15 BoxExists(@Var1, @Var2) in=15 out=16 next=16
16 IfEqual(@Var2, 1) pair=99 in=16 out=17 next=113 yes=17 no=97 layout=21,72,42,348
17 Label(@Label7) in=17 out=18 next=18
18 PlayFile(Audiofiles/EnterPswd.wav) in=18 out=19 next=19
19 InputUntilKey(@Var3, #, 20, -1) in=19 out=20 next=20
20 IfEqual(@Var3, -1) pair=22 in=20 out=21 next=23 yes=21 no=22 layout=21,21,42,42
21 Goto(@Label7) pair=17 in=21 out=22 next=22
22 EndIf() pair=20 in=22 in2=23 out=24 next=23
23 CheckBoxPassword(@Var1, @Var3, @Var4) in=24 out=25 next=24
24 IfEqual(@Var4, 1) pair=96 in=25 out=28 next=26 yes=27 no=25 layout=21,72,42,246
25 PlayFile(Audiofiles/WrongPswd.wav) in=26 out=27 next=26
26 Goto(@Label7) pair=17 in=27 out=112 next=96
27 Label(@Label8) in=28 out=29 next=28
28 SayMessageCounts(@Var1) in=29 out=30 next=29
29 IsBoxEmpty(@Var1, @Var5) in=30 out=31 next=30
30 IfEqual(@Var5, 0) pair=32 in=31 out=32 next=34 yes=31 no=32 layout=21,21,42,42
31 Goto(@Label1) pair=2 in=32 out=33 next=32
32 EndIf() pair=30 in=33 in2=34 out=35 next=33
33 PlayFile(Audiofiles/MsgManage.wav) in=35 out=36 next=34
34 Label(@Label9) in=36 out=37 next=35
35 InputCount(@Var6, 1, 20, -1) in=37 out=38 next=36
36 IfEqual(@Var6, 1) pair=79 in=38 out=39 next=90 yes=37 no=79 layout=21,72,42,144
37 PlayFile(Audiofiles/MsgHear.wav) in=39 out=40 next=38
38 GetMailList(@Var1) in=40 out=41 next=39
39 Label(@Label11) in=41 out=42 next=40
40 IsListEnd(@Var7) in=42 out=43 next=41
41 IfEqual(@Var7, 0) pair=44 in=43 out=44 next=47 yes=42 no=44 layout=21,21,42,42
42 PlayFile(Audiofiles/VoiceMailEmpty.wav) in=44 out=45 next=43
43 Goto(@Label8) pair=27 in=45 out=46 next=44
44 EndIf() pair=41 in=46 in2=47 out=48 next=45
45 IfEqual(@Var7, 1) pair=48 in=48 out=49 next=52 yes=46 no=48 layout=21,21,42,42
46 PlayFile(Audiofiles/EndListReach.wav) in=49 out=50 next=47
47 Goto(@Label12) pair=51 in=50 out=51 next=48
48 EndIf() pair=45 in=51 in2=52 out=53 next=49
49 GetMessageID(@Var8) in=53 out=54 next=50
50 PlayVoiceMail(@Var8, 95) in=54 out=55 next=51
51 Label(@Label12) in=55 out=56 next=52
52 PlayFile(Audiofiles/MsgNavigate.wav) in=56 out=57 next=53
53 Label(@Label13) in=57 out=58 next=54
54 InputCount(@Var9, 1, 20, -1) in=58 out=59 next=55
55 IfEqual(@Var9, 1) pair=57 in=59 out=60 next=62 yes=56 no=57 layout=21,21,42,42
56 Goto(@Label11) pair=39 in=60 out=61 next=57
57 EndIf() pair=55 in=61 in2=62 out=63 next=58
58 IfEqual(@Var9, 4) pair=61 in=63 out=64 next=67 yes=59 no=61 layout=21,21,42,42
59 PrevMessage() in=64 out=65 next=60
60 Goto(@Label11) pair=39 in=65 out=66 next=61
61 EndIf() pair=58 in=66 in2=67 out=68 next=62
62 IfEqual(@Var9, 6) pair=65 in=68 out=69 next=72 yes=63 no=65 layout=21,21,42,42
63 NextMessage() in=69 out=70 next=64
64 Goto(@Label11) pair=39 in=70 out=71 next=65
65 EndIf() pair=62 in=71 in2=72 out=73 next=66
66 IfEqual(@Var9, 5) pair=69 in=73 out=74 next=77 yes=67 no=69 layout=21,21,42,42
67 DeleteVoiceMail(@Var8) in=74 out=75 next=68
68 Goto(@Label11) pair=39 in=75 out=76 next=69
69 EndIf() pair=66 in=76 in2=77 out=78 next=70
70 IfEqual(@Var9, #) pair=72 in=78 out=79 next=81 yes=71 no=72 layout=21,21,42,42
71 Goto(@Label8) pair=27 in=79 out=80 next=72
72 EndIf() pair=70 in=80 in2=81 out=82 next=73
73 IfEqual(@Var9, -1) pair=75 in=82 out=83 next=85 yes=74 no=75 layout=21,21,42,42
74 Goto(@Label12) pair=51 in=83 out=84 next=75
75 EndIf() pair=73 in=84 in2=85 out=86 next=76
76 Goto(@Label3) pair=107 in=86 out=87 next=77
77 Label(@Label14) in=87 out=88 next=78
78 Goto(@Label10) pair=95 in=88 out=89 next=79
79 EndIf() pair=36 in=89 in2=90 out=91 next=80
80 IfEqual(@Var6, 2) pair=83 in=91 out=92 next=95 yes=81 no=83 layout=21,21,42,42
81 DeleteAllVoiceMail(@Var1) in=92 out=93 next=82
82 Goto(@Label8) pair=27 in=93 out=94 next=83
83 EndIf() pair=80 in=94 in2=95 out=96 next=84
84 IfEqual(@Var6, 3) pair=87 in=96 out=97 next=100 yes=85 no=87 layout=21,21,42,42
85 DeleteHeardVoiceMail(@Var1) in=97 out=98 next=86
86 Goto(@Label8) pair=27 in=98 out=99 next=87
87 EndIf() pair=84 in=99 in2=100 out=101 next=88
88 IfEqual(@Var6, #) pair=90 in=101 out=102 next=104 yes=89 no=90 layout=21,21,42,42
89 Goto(@Label1) pair=2 in=102 out=103 next=90
90 EndIf() pair=88 in=103 in2=104 out=105 next=91
91 IfEqual(@Var6, -1) pair=93 in=105 out=106 next=108 yes=92 no=93 layout=21,21,42,42
92 Goto(@Label8) pair=27 in=106 out=107 next=93
93 EndIf() pair=91 in=107 in2=108 out=109 next=94
94 Goto(@Label3) pair=107 in=109 out=110 next=95
95 Label(@Label10) in=110 out=111 next=96
96 EndIf() pair=24 in=111 in2=112 out=115 next=99
97 PlayFile(Audiofiles/VoicecMailNotFound.wav) in=113 out=114 next=98
98 Goto(@Label4) pair=8 in=114 out=116 next=99
99 EndIf() pair=16 in=115 in2=116 out=117 next=100
100 Label(@Label6) in=117 out=118 next=101
101 Goto(@Label3) pair=107 in=118 out=119 next=102
102 EndIf() pair=6 in=119 in2=120 out=121 next=103
103 IfEqual(Var1, -1) pair=105 in=121 out=122 next=124 yes=104 no=105 layout=21,21,42,42
104 Goto(@Label1) pair=2 in=122 out=123 next=105
105 EndIf() pair=103 in=123 in2=124 out=125 next=106
106 Goto(@Label3) pair=107 in=125 out=126 next=107
107 Label(@Label3) in=126 out=127 next=108
108 Pause(1000) in=127 out=128 next=109
109 HangUp() in=128 out=129 next=110
110 Restart() in=129 out=130 next=111
111 End() in=130)",
     R"(0: 0->1 b-1
1: 1->2 b-1
2: 2->3 b-1
3: 3->4 b-1
4: 4->5 b-1
5: 5->6 b-1
6: 6->7 b6
7: 7->8 b6
8: 8->9 b6
9: 9->10 b6
10: 10->11 b6
11: 11->12 b6
12: 12->13 b12
13: 13->14 b12
14: 12->14 b14
15: 14->15 b6
16: 15->16 b6
17: 16->17 b17
18: 17->18 b17
19: 18->19 b17
20: 19->20 b17
21: 20->21 b21
22: 21->22 b21
23: 20->22 b23
24: 22->23 b17
25: 23->24 b17
26: 24->25 b26
27: 25->26 b26
28: 24->27 b28
29: 27->28 b28
30: 28->29 b28
31: 29->30 b28
32: 30->31 b32
33: 31->32 b32
34: 30->32 b34
35: 32->33 b28
36: 33->34 b28
37: 34->35 b28
38: 35->36 b28
39: 36->37 b39
40: 37->38 b39
41: 38->39 b39
42: 39->40 b39
43: 40->41 b39
44: 41->42 b44
45: 42->43 b44
46: 43->44 b44
47: 41->44 b47
48: 44->45 b39
49: 45->46 b49
50: 46->47 b49
51: 47->48 b49
52: 45->48 b52
53: 48->49 b39
54: 49->50 b39
55: 50->51 b39
56: 51->52 b39
57: 52->53 b39
58: 53->54 b39
59: 54->55 b39
60: 55->56 b60
61: 56->57 b60
62: 55->57 b62
63: 57->58 b39
64: 58->59 b64
65: 59->60 b64
66: 60->61 b64
67: 58->61 b67
68: 61->62 b39
69: 62->63 b69
70: 63->64 b69
71: 64->65 b69
72: 62->65 b72
73: 65->66 b39
74: 66->67 b74
75: 67->68 b74
76: 68->69 b74
77: 66->69 b77
78: 69->70 b39
79: 70->71 b79
80: 71->72 b79
81: 70->72 b81
82: 72->73 b39
83: 73->74 b83
84: 74->75 b83
85: 73->75 b85
86: 75->76 b39
87: 76->77 b39
88: 77->78 b39
89: 78->79 b39
90: 36->79 b90
91: 79->80 b28
92: 80->81 b92
93: 81->82 b92
94: 82->83 b92
95: 80->83 b95
96: 83->84 b28
97: 84->85 b97
98: 85->86 b97
99: 86->87 b97
100: 84->87 b100
101: 87->88 b28
102: 88->89 b102
103: 89->90 b102
104: 88->90 b104
105: 90->91 b28
106: 91->92 b106
107: 92->93 b106
108: 91->93 b108
109: 93->94 b28
110: 94->95 b28
111: 95->96 b28
112: 26->96 b26
113: 16->97 b113
114: 97->98 b113
115: 96->99 b17
116: 98->99 b113
117: 99->100 b6
118: 100->101 b6
119: 101->102 b6
120: 6->102 b120
121: 102->103 b-1
122: 103->104 b122
123: 104->105 b122
124: 103->105 b124
125: 105->106 b-1
126: 106->107 b-1
127: 107->108 b-1
128: 108->109 b-1
129: 109->110 b-1
130: 110->111 b-1)"},
    {"subroutine calls",
     R"(0 Begin() out=0 next=1
1 WaitRing(2) in=0 out=1 next=2
2 Label(@Label1) in=1 out=2 next=3
3 PlayFile() in=2 out=3 next=4
4 Label(@Label2) in=3 out=4 next=5
5 InputCount(Var1, 1, 20, -1) in=4 out=5 next=6
6 IfEqual(Var1, 1) pair=15 in=5 out=6 next=16 yes=7 no=15 layout=21,72,42,202
7 InputCount(V1_ext, 3, 5, ) in=6 out=7 next=8
8 Label(L1_again) in=7 out=8 next=9
9 IfEqual(V1_ext, ) pair=11 in=8 out=9 next=11 yes=10 no=11 layout=21,51,42,100
10 Goto(L1_again) pair=8 in=9 out=10 next=11
11 EndIf() pair=9 in=10 in2=11 out=12 next=12
12 Dial(8%V1_ext%) in=12 out=13 next=13
13 LogEvent(5, звонок на %V1_ext%) in=13 out=14 next=14
14 Goto(@Label3) pair=26 in=14 out=15 next=15
15 EndIf() pair=6 in=15 in2=16 out=17 next=16
16 IfEqual(Var1, -1) pair=18 in=17 out=18 next=20 yes=17 no=18 layout=21,21,42,42
17 Goto(@Label1) pair=2 in=18 out=19 next=18
18 EndIf() pair=16 in=19 in2=20 out=21 next=19
19 InputCount(V2_ext, 3, 5, ) in=21 out=22 next=20
20 Label(L2_again) in=22 out=23 next=21
21 IfEqual(V2_ext, ) pair=23 in=23 out=24 next=26 yes=22 no=23 layout=21,51,42,100
22 Goto(L2_again) pair=20 in=24 out=25 next=23
23 EndIf() pair=21 in=25 in2=26 out=27 next=24
24 Dial(8%V2_ext%) in=27 out=28 next=25
25 LogEvent(5, звонок на %V2_ext%) in=28 out=29 next=26
26 Label(@Label3) in=29 out=30 next=27
27 Pause(1000) in=30 out=31 next=28
28 HangUp() in=31 out=32 next=29
29 Restart() in=32 out=33 next=30
30 End() in=33)",
     R"(0: 0->1 b-1
1: 1->2 b-1
2: 2->3 b-1
3: 3->4 b-1
4: 4->5 b-1
5: 5->6 b-1
6: 6->7 b6
7: 7->8 b6
8: 8->9 b6
9: 9->10 b9
10: 10->11 b9
11: 9->11 b11
12: 11->12 b6
13: 12->13 b6
14: 13->14 b6
15: 14->15 b6
16: 6->15 b16
17: 15->16 b-1
18: 16->17 b18
19: 17->18 b18
20: 16->18 b20
21: 18->19 b-1
22: 19->20 b-1
23: 20->21 b-1
24: 21->22 b24
25: 22->23 b24
26: 21->23 b26
27: 23->24 b-1
28: 24->25 b-1
29: 25->26 b-1
30: 26->27 b-1
31: 27->28 b-1
32: 28->29 b-1
33: 29->30 b-1)"},
};

}  // namespace

// Compares with strcmp, so the name must match exactly. The first entry of that name is returned,
// or nullptr when none matches. The pointer refers to the static table and stays valid for the
// whole run.
const GoldenListing* goldenListing(const char* name) {
    for (const GoldenListing& g : kListings) {
        if (std::strcmp(g.name, name) == 0) {
            return &g;
        }
    }
    return nullptr;
}

// The body is laid out with Begin at 0 and End at 1, so every body command follows both and the
// last link points back to index 1. Commands are appended first and linked afterwards, which
// AddCommandLink allows because both ends already exist; no pending link is used.
SubroutineBody transferSubroutine() {
    // A fresh CompiledProgram starts with no pending link, so AddCompiledCommand links nothing by
    // itself here.
    CompiledProgram b;
    // Appends a command and writes the given texts into parameters 1, 2, ... in order, leaving
    // later slots as AddCompiledCommand made them; returns the command's index.
    auto cmd = [&](int32_t op, std::initializer_list<const char*> params) {
        const int32_t i = b.AddCompiledCommand(op);
        int k = 1;
        for (const char* t : params) {
            // setParamText takes the 1-based slot number, which is why k starts at 1.
            b.CompiledCommands[i].setParamText(k++, u(t));
        }
        return i;
    };
    cmd(opBegin, {});
    cmd(opEnd, {});
    // Indices follow the append order: input 2, again 3, fork 4, jump 5, join 6, dial 7, log 8.
    const int32_t input = cmd(opInputCount, {"ext", "3", "5", ""});
    const int32_t again = cmd(opLabel, {"again"});
    // AddCompiledCommand already gives the fork ParamCount 2 and the default layout; only the two
    // texts are added here.
    const int32_t fork = cmd(opIfEqual, {"ext", ""});
    const int32_t jump = cmd(opGoto, {"again"});
    const int32_t join = cmd(opEndIf, {});
    // The dial text contains %ext%, the input's variable name; the subroutine-call listing shows
    // both renamed together, as V1_ext and 8%V1_ext%.
    const int32_t dial = cmd(opDial, {"8%ext%"});
    const int32_t log = cmd(opLogEvent, {"5", "звонок на %ext%"});
    // Set by hand because this body never passes through BindGotoLabels or any pairing step. The
    // copies in the subroutine-call listing show the same pairing, for instance fork 9 with
    // pair=11 and goto 10 with pair=8.
    b.CompiledCommands[fork].PairIndex = join;
    b.CompiledCommands[join].PairIndex = fork;
    b.CompiledCommands[jump].PairIndex = again;
    // A 100-wide yes side against the default {21, 21, 42, 42}. An enclosing fork fitted around it
    // sees 42 + 100 + 60 = 202, as fork 6 of the subroutine-call listing shows with layout
    // 21,72,42,202.
    b.CompiledCommands[fork].BranchLayout = {21, 51, 42, 100};
    // Main-chain links carry branchLink -1: Begin to input is link 0, input to label is link 1 and
    // label to fork is link 2.
    b.AddCommandLink(0, input, -1, brMain);
    b.AddCommandLink(input, again, -1, brMain);
    // The label sits after the input and before the fork, so the goto back to it repeats the test
    // without repeating the InputCount.
    b.AddCommandLink(again, fork, -1, brMain);
    // Leaving the fork, this link (index 3) takes its own index as BranchLink and fills the fork's
    // OutLink and YesIndex.
    const int32_t yes = b.AddCommandLink(fork, jump, -1, brYes);
    // Passing link 3 marks the goto's exit as part of the yes branch; the join at 6 receives it as
    // InLink.
    b.AddCommandLink(jump, join, yes, brYes);
    // Link 5 puts 5 in the fork's NextIndex and 6 in its NoIndex, and, being brNo, fills the
    // join's InLink2.
    b.AddCommandLink(fork, join, -1, brNo);
    // Back on the main chain, so -1 again; links 6 and 7 carry the flow on to dial and log.
    b.AddCommandLink(join, dial, -1, brMain);
    b.AddCommandLink(dial, log, -1, brMain);
    // The last link enters End at 1, so End's InLink is link 8 even though End was appended
    // second.
    b.AddCommandLink(log, 1, -1, brMain);
    // Copies out both arrays; the local builder and its counters go away with the call.
    return {b.CompiledCommands, b.CompiledLinks};
}

}  // namespace menu::testing
