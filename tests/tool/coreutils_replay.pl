#!/usr/bin/perl
# Replays the test tables of the GNU coreutils base64/base32/basenc tests against the matching
# textkit commands.
#
#   perl coreutils_replay.pl TEXTKIT DIR
#
# DIR holds the coreutils test files base64.pl and basenc.pl (tests/basenc/ of a coreutils
# source tree); when DIR is empty or missing, the environment variable COREUTILS_BASENC_TESTS
# names it, and without either the replay is skipped (exit status 77). get-coreutils-tests,
# beside this script, downloads the newest test files from Debian's source packages. Each
# test file is run as it stands with its run_tests replaced by the one below, which runs
# "textkit PROG ARGS" instead of PROG.
#
# Outcomes that count as agreement:
#  - a case that succeeds in coreutils succeeds here with the same output;
#  - a case that coreutils rejects as invalid input is rejected here too (exit status 1, the
#    message "textkit: FILE: invalid ENC input at offset N: REASON"), having written at most
#    what coreutils writes, and never a byte it does not; a text whose only fault is set bits
#    after its last byte is read as zero by default, as coreutils 9.1 does, and must then be
#    rejected so under --strict, as later versions of coreutils do by default;
#  - a wrong command line: exit status 1 in both; the message is the same once "textkit" is
#    read as the program's name (textkit adds its "Try" line everywhere).
# Every case is replayed (base2, z85 and base58 included); anything else is a failure, and the
# exit status is 1.

use strict;
use warnings;

# The test files end with "exit"; here that ends only the file.
BEGIN { *CORE::GLOBAL::exit = sub { die "replay: exit\n" }; }

my ($textkit, $dir) = @ARGV;
die "usage: $0 TEXTKIT [DIR]\n" unless defined $textkit;
$dir = $ENV{COREUTILS_BASENC_TESTS} if !defined $dir || $dir eq '';
if (!defined $dir || $dir eq '' || !-f "$dir/base64.pl") {
    print "coreutils test files not given (set COREUTILS_BASENC_TESTS): skipped\n";
    CORE::exit 77;
}

my $scratch = "/tmp/textkit-replay-$$";
mkdir $scratch or die "$scratch: $!\n";
END { system('rm', '-rf', $scratch) if defined $scratch && -d $scratch; }

my %count = (same => 0, usage => 0, rejected => 0, strict => 0, failed => 0);

sub slurp {
    my ($path) = @_;
    open my $fh, '<:raw', $path or return '';
    local $/;
    my $s = <$fh>;
    return defined $s ? $s : '';
}

# Runs "textkit PROG ARGS IN" and returns its exit status, its output (after the case's
# OUT_SUBST) and its messages, read as if they came from PROG itself.
sub run_textkit {
    my ($prog, $in, $want, @args) = @_;
    my $pid = fork();
    die "fork: $!\n" unless defined $pid;
    if ($pid == 0) {
        open STDIN, '<', '/dev/null';
        open STDOUT, '>:raw', "$scratch/out";
        open STDERR, '>:raw', "$scratch/err";
        exec $textkit, $prog, @args, $in;
        CORE::exit 127;
    }
    waitpid $pid, 0;
    my $status = $? >> 8;
    my $out = apply_subst(slurp("$scratch/out"), $want->{OUT_SUBST});
    my $err = slurp("$scratch/err");
    $err =~ s/\btextkit \Q$prog\E --help/$prog --help/g;
    $err =~ s/^textkit:/$prog:/mg;
    $err =~ s/\Q$in\E/IN/g;
    return ($status, $out, $err);
}

sub apply_subst {
    my ($text, $subst) = @_;
    return $text unless defined $subst;
    local $_ = $text;
    eval $subst;
    die "bad substitution '$subst': $@" if $@;
    return $_;
}

sub fail {
    my ($name, $why) = @_;
    ++$count{failed};
    print "FAIL $name: $why\n";
}

sub replay_one {
    my ($prog, $t) = @_;
    my ($name, @rest) = @$t;
    my (@args, %want);
    for my $e (@rest) {
        if (ref $e eq 'HASH') {
            %want = (%want, %$e);
        } else {
            push @args, split ' ', $e;
        }
    }
    my $in = "$scratch/$name.in";
    open my $fh, '>:raw', $in or die "$in: $!\n";
    print $fh (defined $want{IN} ? $want{IN} : '');
    close $fh;
    my ($status, $out, $err) = run_textkit($prog, $in, \%want, @args);
    my $wantExit = defined $want{EXIT} ? $want{EXIT} : 0;
    my $wantErr = defined $want{ERR} ? $want{ERR} : '';

    if ($wantExit == 0) {
        return fail($name, "exit status $status: $err") if $status != 0;
        return fail($name, "different output") if defined $want{OUT} && $out ne $want{OUT};
        ++$count{same};
        return;
    }
    my $invalidInput = $wantErr =~ /invalid input/ ||
        (defined $want{ERR_SUBST} && $want{ERR_SUBST} =~ /invalid input/);
    if ($invalidInput) {
        my $theirs = defined $want{OUT} ? $want{OUT} : '';
        # Set bits after the last byte: read as zero by default, as coreutils 9.1 does, and
        # rejected under --strict, as later coreutils does by default.
        my $strayBits = 0;
        if ($status == 0 && $out eq $theirs) {
            ($status, $out, $err) = run_textkit($prog, $in, \%want, '--strict', @args);
            $strayBits = 1;
        }
        return fail($name, "accepted (exit status $status)") if $status == 0;
        return fail($name, "exit status $status: $err") if $status != 1;
        return fail($name, "message '$err'")
            unless $err =~ /^\Q$prog\E: IN: invalid \S+ input at offset \d+: [^\n]+\n\z/;
        return fail($name, "wrote bytes coreutils does not")
            if substr($theirs, 0, length $out) ne $out;
        return fail($name, "accepted by default, and not for its last character's unused bits")
            if $strayBits && $err !~ /unused bits/;
        ++$count{$strayBits ? 'strict' : 'rejected'};
        return;
    }
    # A wrong command line.
    return fail($name, "exit status $status, not 1: $err") if $status != 1;
    $err = apply_subst($err, $want{ERR_SUBST});
    my ($firstWanted) = split /\n/, $wantErr;
    my ($firstOurs) = split /\n/, $err;
    return fail($name, "message '$firstOurs', not '$firstWanted'")
        if !defined $firstOurs || $firstOurs ne $firstWanted;
    return fail($name, "no 'Try' line") unless $err =~ /^Try '\Q$prog\E --help' for more/m;
    return fail($name, "output on a wrong command line") if $out ne '';
    ++$count{usage};
}

# Called by the coreutils test files.
sub run_tests {
    my ($program_name, $prog, $tests) = @_;
    replay_one($prog, $_) for @$tests;
    return 0;
}

for my $file ('base64.pl', 'basenc.pl') {
    next unless -f "$dir/$file";
    local @ARGV = ();
    local $0 = $file;
    do "$dir/$file";
    die "$file: $@" if $@ && $@ ne "replay: exit\n";
}

CORE::print "same: $count{same}, rejected alike: $count{rejected}, rejected alike under --strict "
    . "(set bits after the last byte): $count{strict}, wrong command line alike: $count{usage}, "
    . "failed: $count{failed}\n";
CORE::exit($count{failed} == 0 ? 0 : 1);
