#!/usr/bin/perl
# Reads an example program's TAP with perl's own parser and checks the details of each failed
# test as the YAML block carries them: check_tap_yaml.pl PROGRAM SOURCE
use strict;
use warnings;
use TAP::Parser;

my ($program, $source) = @ARGV;
my $parser = TAP::Parser->new({ exec => [$program], version => 13 });
my (@names, @yaml);
while (my $r = $parser->next) {
    push @names, $r->description if $r->is_test;
    push @yaml, $r->data if $r->is_yaml;
}
my @problems;
push @problems, "parse errors: " . join('; ', $parser->parse_errors) if $parser->parse_errors;
push @problems, "tests run: " . $parser->tests_run if $parser->tests_run != 3;
my @expected_names = ("- sums & <totals> \"quoted\" 'single'", "- check \\# with \\\\ and \x01 control", "- throws <error>");
for my $i (0 .. 2) {
    push @problems, "name $i: '$names[$i]'" if ($names[$i] // '') ne $expected_names[$i];
}
my $failure = $yaml[0] // {};
push @problems, "failure message: '$failure->{message}'"
  if ($failure->{message} // '') ne 'add(1, 1) < 2 && "a & b > \"c\"" != nullptr';
push @problems, "failure kind" if ($failure->{kind} // '') ne 'failure';
push @problems, "failure file: '$failure->{file}'" if ($failure->{file} // '') ne $source;
push @problems, "failure line" if ($failure->{line} // '') !~ /^[1-9][0-9]*$/;
my $error = $yaml[1] // {};
push @problems, "error message: '$error->{message}'"
  if ($error->{message} // '') ne "bell \a in <tag attr='x'> & \"more\"";
push @problems, "error kind" if ($error->{kind} // '') ne 'error';
push @problems, "error has a file" if exists $error->{file};
if (@problems) {
    print STDERR "check_tap_yaml: $_\n" for @problems;
    exit 1;
}
print "TAP and YAML read back as written\n";
