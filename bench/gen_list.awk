# Writes a JSON list answer of about `mb` megabytes (default 35): an array of key records, the
# shape the table format lays out, with strings that need escaping and nested objects.
#   awk -v mb=35 -f bench/gen_list.awk > list.json
# With `wrap` set to a path, the array is written as the "body" member of a response rule for the
# stand-in gateway's /__control/respond on that path; `type` then sets the rule's content type.
BEGIN {
  if (mb == "") mb = 35
  target = mb * 1000 * 1000
  if (wrap != "") {
    printf "{\"status\":200,\"count\":-1,\"method\":\"GET\",\"path\":\"%s\",", wrap
    if (type != "") printf "\"content_type\":\"%s\",", type
    printf "\"body\":"
  }
  printf "["
  size = 1
  for (i = 0; size < target; i++) {
    rec = sprintf("{\"key_id\":\"key-%08d\",\"org_id\":\"org-%04d\",\"alias\":\"client \\\"%d\\\" <test>\"," \
                  "\"active\":%s,\"quota_max\":%d,\"quota_remaining\":%d,\"rate\":%.2f,\"per\":60," \
                  "\"expires\":%d,\"tags\":[\"tier-%d\",\"region-%s\"]," \
                  "\"access_rights\":{\"api-%d\":{\"api_name\":\"API number %d\",\"versions\":[\"Default\",\"v%d\"]}}," \
                  "\"meta_data\":{\"owner\":\"team-%d@example.com\",\"note\":\"line one\\nline two \\u00e9\\u4e2d\"}}",
                  i, i % 1000, i, (i % 3 ? "true" : "false"), 1000 + i % 5000, i % 1000, (i % 97) / 3.0,
                  1700000000 + i, i % 4, (i % 2 ? "eu" : "us"), i % 50, i % 50, i % 3, i % 200)
    if (i) printf ","
    printf "%s", rec
    size += length(rec) + 1
  }
  printf "]"
  if (wrap != "") printf "}"
  printf "\n"
}
